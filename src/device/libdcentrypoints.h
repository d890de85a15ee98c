#pragma once
// The table of libdc entry points, resolved once when the library is loaded. A pointer stays
// null when the library or that one entry point is missing; callers test it before a call.

#include "device/libdc_abi.h"

#include <QStringList>

class QLibrary;

struct LibdcEntryPoints {
    decltype(&dcDevices) devices = nullptr;
    decltype(&dcOnDeviceEvent) onDeviceEvent = nullptr;
    decltype(&dconDeviceData) onDeviceData = nullptr;
    decltype(&dcReadProp) readProp = nullptr;
    decltype(&dcWriteProp) writeProp = nullptr;
    decltype(&dcRead) read = nullptr;
    decltype(&dcWrite) write = nullptr;
    decltype(&dcNotify) notify = nullptr;
    decltype(&dcReset) reset = nullptr;
    decltype(&dcDeviceExist) deviceExist = nullptr;
    decltype(&dcEraseRom) eraseRom = nullptr;
    decltype(&dcFinishUpdateRom) finishUpdateRom = nullptr;
    decltype(&dcCheckRom) checkRom = nullptr;
    decltype(&dcBornRom) bornRom = nullptr;
    decltype(&dcRebootRom) rebootRom = nullptr;
    decltype(&dcAsk) ask = nullptr;
    decltype(&dcScriptOut) scriptOut = nullptr;
    decltype(&dcIDWrite) idWrite = nullptr;

    // Resolves all 18 names from a loaded library; returns the names it did not find.
    QStringList resolve(QLibrary& library);
};
