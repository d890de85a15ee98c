/*
 * Fills the LibdcEntryPoints table from a loaded QLibrary, one exported name per field, and
 * returns the names the library lacks. Each lookup goes through resolveOne, which casts the
 * untyped address to the field's own pointer type, so each field ends up either the resolved
 * address or null.
 */
#include "libdcentrypoints.h"

#include <QLibrary>

namespace {

template <typename Pointer>
void resolveOne(QLibrary& library, const char* name, Pointer& pointer, QStringList& missing)
{
    pointer = reinterpret_cast<Pointer>(library.resolve(name));
    if (!pointer)
        missing << QString::fromLatin1(name);
}

} // namespace

QStringList LibdcEntryPoints::resolve(QLibrary& library)
{
    // Every name is looked up even after one fails, so the list names all missing entry points at
    // once; an empty list means all 18 resolved.
    QStringList missing;
    resolveOne(library, "dcDevices", devices, missing);
    resolveOne(library, "dcOnDeviceEvent", onDeviceEvent, missing);
    resolveOne(library, "dconDeviceData", onDeviceData, missing);
    resolveOne(library, "dcReadProp", readProp, missing);
    resolveOne(library, "dcWriteProp", writeProp, missing);
    resolveOne(library, "dcRead", read, missing);
    resolveOne(library, "dcWrite", write, missing);
    resolveOne(library, "dcNotify", notify, missing);
    resolveOne(library, "dcReset", reset, missing);
    resolveOne(library, "dcDeviceExist", deviceExist, missing);
    resolveOne(library, "dcEraseRom", eraseRom, missing);
    resolveOne(library, "dcFinishUpdateRom", finishUpdateRom, missing);
    resolveOne(library, "dcCheckRom", checkRom, missing);
    resolveOne(library, "dcBornRom", bornRom, missing);
    resolveOne(library, "dcRebootRom", rebootRom, missing);
    resolveOne(library, "dcAsk", ask, missing);
    resolveOne(library, "dcScriptOut", scriptOut, missing);
    resolveOne(library, "dcIDWrite", idWrite, missing);
    return missing;
}
