#include "device/firmwareflasher.h"

#include "log/cef_log.h"

#include <QEventLoop>
#include <QTimer>

#include <cstring>

namespace {

constexpr char16_t emptyText[] = u"";
const char16_t* const romDevicePath = libdc::UpdateModeDevicePath;

// Pauses of the sequence: after the reset, between the probes for the update-mode device,
// after erasing and before finishing.
constexpr int afterResetMs = 4000;
constexpr int secondProbeMs = 4000;
constexpr int thirdProbeMs = 5000;
constexpr int afterEraseMs = 1000;
constexpr int beforeFinishMs = 100;

int flashesRunning = 0;  // GUI thread only

// Marks a sequence as running for as long as it lives.
struct FlashScope {
    FlashScope() { ++flashesRunning; }
    ~FlashScope() { --flashesRunning; }
    FlashScope(const FlashScope&) = delete;
    FlashScope& operator=(const FlashScope&) = delete;
};

const char16_t* wide(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

FirmwareFlasher::FirmwareFlasher(const LibdcEntryPoints& entries, Show show, Wait wait)
    : entries(entries), show(std::move(show)), wait(std::move(wait))
{
}

QString FirmwareFlasher::flashingText()
{
    return QString::fromUtf8("正在更新固件，请勿插拔键盘");
}

QString FirmwareFlasher::updateModeMissingText()
{
    return QString::fromUtf8("键盘更新失败。。。");
}

QString FirmwareFlasher::writtenText()
{
    return QString::fromUtf8("更新成功");
}

QString FirmwareFlasher::writeFailedText()
{
    return QString::fromUtf8("更新失败");
}

QString FirmwareFlasher::verifiedText()
{
    return QString::fromUtf8("校验成功,启动设备。。。");
}

QString FirmwareFlasher::verifyFailedText()
{
    return QString::fromUtf8("校验失败，请重新更新");
}

bool FirmwareFlasher::isFlashing()
{
    return flashesRunning > 0;
}

FirmwareFlasher::Outcome FirmwareFlasher::flashFirmware(const QString& hardwareId,
                                                        const QString& imagePath)
{
    const FlashScope running;
    if (hardwareId.isEmpty() || !present(wide(hardwareId))) {
        CEF_LOG_INFO(QStringLiteral("Firmware: no keyboard '%1' present, nothing flashed")
                         .arg(hardwareId));
        return Outcome::NotStarted;
    }
    if (!loadFirmwareImage(imagePath))
        return Outcome::NotStarted;
    if (entries.rebootRom && entries.reset) {
        uint8_t output = 0;
        entries.reset(wide(hardwareId), emptyText, libdc::ProductCode, 1, &output, 0);
    }
    wait(afterResetMs);
    if (!waitForUpdateMode()) {
        CEF_LOG_INFO("Firmware: the keyboard did not show up in firmware-update mode");
        show(updateModeMissingText());
        return Outcome::UpdateModeMissing;
    }
    return eraseWriteAndVerify();
}

FirmwareFlasher::Outcome FirmwareFlasher::rewriteFirmware(const QString& imagePath)
{
    const FlashScope running;
    if (!loadFirmwareImage(imagePath))
        return Outcome::NotStarted;
    if (!updateModePresent()) {
        show(updateModeMissingText());
        return Outcome::UpdateModeMissing;
    }
    return eraseWriteAndVerify();
}

// Three probes: 4, 8 and 13 seconds after the reset.
bool FirmwareFlasher::waitForUpdateMode()
{
    if (updateModePresent())
        return true;
    wait(secondProbeMs);
    if (updateModePresent())
        return true;
    wait(thirdProbeMs);
    return updateModePresent();
}

FirmwareFlasher::Outcome FirmwareFlasher::eraseWriteAndVerify()
{
    if (entries.eraseRom)
        entries.eraseRom(romDevicePath, emptyText, libdc::ProductCode);
    wait(afterEraseMs);
    const bool written = writeFirmwareBlocks();
    show(written ? writtenText() : writeFailedText());
    // Only a completely written image is verified and started.
    const bool verified =
        written && entries.checkRom
        && entries.checkRom(romDevicePath, emptyText, libdc::ProductCode,
                            uint32_t(image.length() & 0xffffffffu), image.checkValue())
               == 0;
    if (!verified) {
        CEF_LOG_INFO(QStringLiteral("Firmware: %1")
                         .arg(written ? QStringLiteral("the keyboard refused the verification")
                                      : QStringLiteral("writing stopped at a failing block")));
        show(verifyFailedText());
        return Outcome::Failed;
    }
    show(verifiedText());
    wait(beforeFinishMs);
    if (entries.finishUpdateRom)
        entries.finishUpdateRom(romDevicePath, emptyText, libdc::ProductCode);
    CEF_LOG_INFO(QStringLiteral("Firmware: %1 bytes written and verified").arg(image.length()));
    return Outcome::Verified;
}

bool FirmwareFlasher::loadFirmwareImage(const QString& imagePath)
{
    if (image.load(imagePath))
        return true;
    CEF_LOG_INFO(QStringLiteral("Firmware: image refused: %1").arg(image.error()));
    return false;
}

bool FirmwareFlasher::writeFirmwareBlocks()
{
    if (!entries.bornRom)
        return false;
    const qint64 length = qint64(image.length());
    const qint64 count = length / blockLength + 1;
    qint64 remaining = length;
    if (report)
        report(0, int(count));
    for (qint64 k = 0; k < count; ++k) {
        const qint64 offset = k * blockLength;
        const int valid = int(remaining > blockLength ? blockLength : remaining);
        uint8_t block[blockBufferSize] = {};
        std::memcpy(block, image.data() + offset, size_t(valid));
        const int32_t result = entries.bornRom(romDevicePath, emptyText, libdc::ProductCode,
                                               block, valid, int32_t(offset));
        if (result != 0) {
            CEF_LOG_INFO(QStringLiteral("Firmware: block %1 of %2 at %3 failed with %4")
                             .arg(k + 1)
                             .arg(count)
                             .arg(offset)
                             .arg(result));
            return false;
        }
        remaining -= blockLength;
        if (report)
            report(int(k + 1), int(count));
        wait(blockPauseMs);
    }
    return true;
}

bool FirmwareFlasher::updateModePresent() const
{
    return present(romDevicePath);
}

bool FirmwareFlasher::present(const char16_t* path) const
{
    return entries.deviceExist && entries.deviceExist(path) == 0;
}

void FirmwareFlasher::waitProcessingEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
