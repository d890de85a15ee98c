#pragma once
// The property blocks a new simulated keyboard comes with, in the layout the page package
// defines (view/README.md): lighting, performance, an empty key remap table and an empty macro
// directory. The library keeps whatever is written over them.

#include <QByteArray>
#include <QMap>

class SimStateFolder;

namespace simfactory {

QMap<int, QByteArray> properties();
// Writes the blocks the keyboard's folder does not hold yet; false when one cannot be written.
bool writeMissingProperties(const SimStateFolder& folder, const QString& name);

} // namespace simfactory
