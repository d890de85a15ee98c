#pragma once
// The profile export file (".pfd"): one exported XML document in a QDataStream of version 14,
// big-endian: the magic 0x0A0B0C0D (unsigned 32-bit), then a byte array (unsigned 32-bit length,
// then the bytes) holding the Base64 text of the UTF-8 document.

#include "platform/durablefile.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ProfileExportFile {
public:
    static constexpr quint32 kMagic = 0x0A0B0C0D;

    // Writes the document through the checked write, so an existing file is replaced only by a
    // complete one. The failure when the file cannot be written.
    static platform::FileOutcome write(const QString& path, const QByteArray& document);

    // The UTF-8 document held by the file at path; nothing when the file cannot be opened, has
    // another magic or ends early.
    static std::optional<QByteArray> read(const QString& path);
};
