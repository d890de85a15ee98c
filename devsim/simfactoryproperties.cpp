/*
 * Seeds a keyboard's props folder with the factory blocks, ids 1 to 4, and never overwrites a
 * block that is already on disk.
 */
#include "simfactoryproperties.h"

#include "simstatefolder.h"

#include <QDir>
#include <QFile>

namespace simfactory {

QMap<int, QByteArray> properties()
{
    // Lighting: wave, full brightness, speed 3, red d2302c. Performance: 1000 Hz, no locks.
    return {{1, QByteArray::fromHex("0364 03d2302c 0000")},
            {2, QByteArray::fromHex("03000000")},
            {3, QByteArray(256, '\0')},
            {4, QByteArray(64, '\0')}};
}

bool writeMissingProperties(const SimStateFolder& folder, const QString& name)
{
    if (!QDir().mkpath(folder.propertyDir(name)))
        return false;
    const QMap<int, QByteArray> blocks = properties();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        const QString path = folder.propertyPath(name, it.key());
        // Existing files are kept, so values the library wrote survive a later seeding.
        if (QFile::exists(path))
            continue;
        // Stops at the first failed write; blocks written before it stay.
        if (!SimStateFolder::writeFileAtomically(path, it.value()))
            return false;
    }
    return true;
}

} // namespace simfactory
