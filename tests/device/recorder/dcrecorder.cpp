// A stand-in device library that records every call with its arguments, so tests can see
// exactly what the binding passes. Built twice: complete, and with RECORDER_PARTIAL lacking
// dcWrite, dcNotify and dcOnDeviceEvent.
//
// Extra exports for the tests: recorderReset(deviceCount, result) clears the record, sets how
// many devices dcDevices reports (records "DEV<i>", "HW<i>", "PATH<i>") and what the write
// calls return; recorderCalls() returns the recorded lines.

#include "device/libdc_abi.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// Unmangled names with default visibility, so the tests can look the functions up in the built
// library.
#define RECORDER_API extern "C" __attribute__((visibility("default")))

namespace {

// Taken by record, recorderReset and recorderCalls around the shared record.
std::mutex mutex;
std::string calls;
// recorderCalls returns a pointer into this copy, which stays valid until the next call replaces
// it.
std::string callsCopy;
int deviceCount = 0;
int32_t writeResult = 0;

// Characters outside ASCII become '?'. A null pointer skips the loop and gives "<null>"; otherwise
// text ends on the terminator and the collected string is returned.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return text ? out : std::string("<null>");
}

void record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls += line + "\n";
}

std::string common(const char* name, const char16_t* id, const char16_t* extra, int32_t code)
{
    // Every line for an id/extra/code call starts as "name id=... extra=... code=N".
    return std::string(name) + " id=" + narrow(id) + " extra=" + narrow(extra)
           + " code=" + std::to_string(code);
}

void putUtf8(uint8_t* record, int offset, const std::string& text)
{
    // Copies the characters without a terminator.
    std::memcpy(record + offset, text.data(), text.size());
}

void putUtf16(uint8_t* record, int offset, const std::string& text)
{
    // Writes each ASCII character as the low byte at offset + 2*i and leaves the byte after it
    // untouched.
    for (size_t i = 0; i < text.size(); ++i)
        record[offset + 2 * i] = uint8_t(text[i]);
}

} // namespace

RECORDER_API void recorderReset(int devices, int32_t result)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
    // The device count and write result set here hold for every later call until the next reset.
    deviceCount = devices;
    writeResult = result;
}

RECORDER_API const char* recorderCalls()
{
    std::lock_guard<std::mutex> lock(mutex);
    callsCopy = calls;
    return callsCopy.c_str();
}

extern "C" {

int32_t dcDevices(DcDeviceFilter filter, uint8_t* list, int32_t size)
{
    char words[64];
    bool restZero = true;
    // Only words 0 and 1 are recorded in full; words 2 to 19 are summed up as rest=0 when all are
    // zero and rest=set otherwise.
    for (int i = 2; i < 20; ++i)
        restZero = restZero && filter.words[i] == 0;
    std::snprintf(words, sizeof words, "%08x %08x rest=%s", filter.words[0], filter.words[1],
                  restZero ? "0" : "set");
    record(std::string("dcDevices ") + words + " size=" + std::to_string(size));
    // The count goes in the first byte, and at most libdc::MaxDevices records are filled. For 2
    // devices, records 0 and 1 get DEV0/PATH0/HW0 and DEV1/PATH1/HW1.
    list[0] = uint8_t(deviceCount);
    for (int i = 0; i < deviceCount && i < libdc::MaxDevices; ++i) {
        uint8_t* rec = list + libdc::DeviceListHeaderSize + i * libdc::DeviceRecordSize;
        putUtf8(rec, libdc::DeviceIdOffset, "DEV" + std::to_string(i));
        putUtf16(rec, libdc::DevicePathOffset, "PATH" + std::to_string(i));
        putUtf16(rec, libdc::HardwareIdOffset, "HW" + std::to_string(i));
    }
    return deviceCount;
}

int32_t dconDeviceData(const char16_t* id, const char16_t* path, int32_t code,
                       DcDeviceDataCallback* callback)
{
    record("dconDeviceData id=" + narrow(id) + " path=" + narrow(path) + " code="
           + std::to_string(code) + (callback && *callback ? " callback" : " none"));
    return 0;
}

int32_t dcReadProp(const char16_t* id, const char16_t* extra, int32_t code, uint8_t* buffer,
                   int32_t size, int32_t property)
{
    record(common("dcReadProp", id, extra, code) + " size=" + std::to_string(size)
           + " property=" + std::to_string(property));
    // Fills with 1, 2, 3 and so on, while dcRead fills with 0x10, 0x11 and so on, so a test can
    // tell which call produced the bytes.
    for (int32_t i = 0; i < size; ++i)
        buffer[i] = uint8_t(i + 1);
    return 0;
}

int32_t dcWriteProp(const char16_t* id, const char16_t* extra, int32_t code,
                    const uint8_t* buffer, int32_t size, int32_t property)
{
    record(common("dcWriteProp", id, extra, code) + " size=" + std::to_string(size)
           + " property=" + std::to_string(property) + " first=" + std::to_string(buffer[0]));
    // The write-type calls return what recorderReset set, so tests can make writes fail.
    return writeResult;
}

int32_t dcRead(const char16_t* id, const char16_t* extra, int32_t code, uint8_t* buffer,
               int32_t size, int32_t address)
{
    record(common("dcRead", id, extra, code) + " size=" + std::to_string(size)
           + " address=" + std::to_string(address));
    for (int32_t i = 0; i < size; ++i)
        buffer[i] = uint8_t(0x10 + i);
    return 0;
}

#ifndef RECORDER_PARTIAL
// Left out of the RECORDER_PARTIAL build along with dcWrite and dcNotify, so tests can see how the
// binding copes with these exports missing.
int32_t dcOnDeviceEvent(DcDeviceEventCallback* callback)
{
    record(std::string("dcOnDeviceEvent") + (callback && *callback ? " callback" : " none"));
    return 0;
}

int32_t dcWrite(const char16_t* id, const char16_t* extra, int32_t code, const uint8_t* buffer,
                int32_t size, int32_t address)
{
    record(common("dcWrite", id, extra, code) + " size=" + std::to_string(size)
           + " address=" + std::to_string(address) + " first=" + std::to_string(buffer[0]));
    return writeResult;
}

int32_t dcNotify(const char16_t* id, const char16_t* extra, int32_t code, uint16_t value,
                 uint8_t* output, int32_t reserved)
{
    char hex[8];
    // The value is recorded as four hex digits, for example 0x0001.
    std::snprintf(hex, sizeof hex, "%04x", value);
    record(common("dcNotify", id, extra, code) + " value=0x" + hex
           + (output ? " output" : " nooutput") + " reserved=" + std::to_string(reserved));
    return writeResult;
}
#endif

// The remaining entry points return 0 and record nothing.
int32_t dcReset(const char16_t*, const char16_t*, int32_t, uint16_t, uint8_t*, int32_t)
{
    return 0;
}
int32_t dcDeviceExist(const char16_t*)
{
    return 0;
}
int32_t dcEraseRom(const char16_t*, const char16_t*, int32_t)
{
    return 0;
}
int32_t dcFinishUpdateRom(const char16_t*, const char16_t*, int32_t)
{
    return 0;
}
int32_t dcCheckRom(const char16_t*, const char16_t*, int32_t, uint32_t, uint32_t)
{
    return 0;
}
int32_t dcBornRom(const char16_t*, const char16_t*, int32_t, const uint8_t*, int32_t, int32_t)
{
    return 0;
}
int32_t dcRebootRom(void)
{
    return 0;
}
int32_t dcAsk(const char16_t*, const char16_t*, int32_t, uint8_t*, int32_t)
{
    return 0;
}
int32_t dcScriptOut(const char16_t*, const char16_t*, int32_t, const uint8_t*, int32_t)
{
    return 0;
}
int32_t dcIDWrite(const char16_t*, const char16_t*, int32_t, const uint8_t*, int32_t)
{
    return 0;
}

} // extern "C"
