#pragma once
// Builds the firmware image file that the flashing sequence reads from the firmware package
// ("update.bin"; layout in firmwareimagelayout.h).
#include "firmwareimagelayout.h"

#include <QByteArray>
#include <QString>

class FirmwareImage : public FirmwareImageLayout
{
public:
    // The image, or an empty array with *error set when the data does not fit.
    static QByteArray build(quint64 productCode, const QByteArray& data, QString* error);
    static quint32 checkValue(const QByteArray& data);
};
