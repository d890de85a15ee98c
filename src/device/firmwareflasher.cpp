/*
 * Runs flashing as a chain of timed steps on the GUI thread. flashFirmware resets the keyboard and
 * probes up to three times for the update-mode device, while rewriteFirmware checks for it once.
 * Both then go on to erase, block writing, verification and finish, and each step schedules the
 * next through pause and the wait function. begin and end bracket every sequence: a non-null
 * finished_ marks it as running, and flashesRunning counts sequences across all flashers. Entry
 * points are held by reference, so the table must outlive the flasher.
 */
#include "device/firmwareflasher.h"

#include "log/cef_log.h"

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

// Counts for isFlashing: raised only in begin, lowered in end or the destructor, so each started
// sequence adds exactly one.
int flashesRunning = 0;  // GUI thread only

// Points into the string's own UTF-16 storage; every caller hands it straight to a library call
// while the QString is alive.
const char16_t* wide(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

FirmwareFlasher::FirmwareFlasher(const LibdcEntryPoints& entries, Show show, Wait wait,
                                 QObject* parent)
    : QObject(parent), entries(entries), show(std::move(show)), wait(std::move(wait))
{
    // With the flasher as timer context, a pending step is dropped when the flasher is destroyed,
    // so the destructor only has to correct the count.
    if (!this->wait) {
        this->wait = [this](int milliseconds, std::function<void()> next) {
            QTimer::singleShot(milliseconds, this, std::move(next));
        };
    }
}

FirmwareFlasher::~FirmwareFlasher()
{
    // A sequence stopped here never calls its finished callback.
    if (running()) {
        CEF_LOG_INFO("Firmware: the flashing sequence was stopped before its end");
        --flashesRunning;
    }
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

bool FirmwareFlasher::begin(Finished finished)
{
    if (running()) {
        CEF_LOG_INFO("Firmware: a sequence is already running, the second one is refused");
        if (finished)
            finished(Outcome::NotStarted);
        return false;
    }
    // An empty callback becomes a no-op so finished_ is non-null, since running() judges by that
    // alone.
    finished_ = finished ? std::move(finished) : Finished([](Outcome) {});
    ++flashesRunning;
    return true;
}

// The callback may delete the flasher: nothing of it is touched afterwards.
void FirmwareFlasher::end(Outcome outcome)
{
    const Finished done = std::move(finished_);
    // Cleared explicitly because a moved-from std::function need not be empty; running() is thus
    // already false inside the callback, which may start a new sequence.
    finished_ = nullptr;
    --flashesRunning;
    done(outcome);
}

void FirmwareFlasher::pause(int milliseconds, void (FirmwareFlasher::*next)())
{
    wait(milliseconds, [this, next] { (this->*next)(); });
}

void FirmwareFlasher::flashFirmware(const QString& hardwareId, const QString& imagePath,
                                    Finished finished)
{
    if (!begin(std::move(finished)))
        return;
    // Both refusals here end with NotStarted before any pause, so finished has run before
    // flashFirmware returns.
    if (hardwareId.isEmpty() || !present(wide(hardwareId))) {
        CEF_LOG_INFO(QStringLiteral("Firmware: no keyboard '%1' present, nothing flashed")
                         .arg(hardwareId));
        end(Outcome::NotStarted);
        return;
    }
    if (!loadFirmwareImage(imagePath)) {
        end(Outcome::NotStarted);
        return;
    }
    // The reset goes out only when both rebootRom and reset resolved; the probes follow either
    // way.
    if (entries.rebootRom && entries.reset) {
        uint8_t output = 0;
        entries.reset(wide(hardwareId), emptyText, libdc::ProductCode, 1, &output, 0);
    }
    pause(afterResetMs, &FirmwareFlasher::firstProbe);
}

void FirmwareFlasher::rewriteFirmware(const QString& imagePath, Finished finished)
{
    if (!begin(std::move(finished)))
        return;
    if (!loadFirmwareImage(imagePath)) {
        end(Outcome::NotStarted);
        return;
    }
    if (!updateModePresent()) {
        show(updateModeMissingText());
        end(Outcome::UpdateModeMissing);
        return;
    }
    erase();
}

void FirmwareFlasher::firstProbe()
{
    if (updateModePresent())
        erase();
    else
        pause(secondProbeMs, &FirmwareFlasher::secondProbe);
}

void FirmwareFlasher::secondProbe()
{
    if (updateModePresent())
        erase();
    else
        pause(thirdProbeMs, &FirmwareFlasher::thirdProbe);
}

void FirmwareFlasher::thirdProbe()
{
    if (updateModePresent()) {
        erase();
        return;
    }
    CEF_LOG_INFO("Firmware: the keyboard did not show up in firmware-update mode");
    show(updateModeMissingText());
    end(Outcome::UpdateModeMissing);
}

void FirmwareFlasher::erase()
{
    if (entries.eraseRom)
        entries.eraseRom(romDevicePath, emptyText, libdc::ProductCode);
    // Example: 4500 bytes give 4500 / 2000 + 1 = 3 blocks at offsets 0, 2000 and 4000, holding
    // 2000, 2000 and 500 bytes.
    blockCount = qint64(image.length()) / blockLength + 1;
    nextBlock = 0;
    pause(afterEraseMs, &FirmwareFlasher::writeNextBlock);
}

// One block, then the pause before the next; a failing block stops the writing.
void FirmwareFlasher::writeNextBlock()
{
    if (!entries.bornRom) {
        blocksDone(false);
        return;
    }
    if (nextBlock == 0 && report)
        report(0, int(blockCount));
    // One call after the last block, one blockPauseMs later, lands here; for 4500 bytes that is
    // the fourth call, with nextBlock 3.
    if (nextBlock == blockCount) {
        blocksDone(true);
        return;
    }
    const qint64 length = qint64(image.length());
    const qint64 offset = nextBlock * blockLength;
    const qint64 remaining = length - offset;
    const int valid = int(remaining > blockLength ? blockLength : remaining);
    // Zeroed, then filled with at most 2000 image bytes, so the rest of the 2048-byte buffer stays
    // zero.
    uint8_t block[blockBufferSize] = {};
    std::memcpy(block, image.data() + offset, size_t(valid));
    const int32_t result = entries.bornRom(romDevicePath, emptyText, libdc::ProductCode, block,
                                           valid, int32_t(offset));
    // nextBlock is not advanced on failure, so the log counts the failing block from 1.
    if (result != 0) {
        CEF_LOG_INFO(QStringLiteral("Firmware: block %1 of %2 at %3 failed with %4")
                         .arg(nextBlock + 1)
                         .arg(blockCount)
                         .arg(offset)
                         .arg(result));
        blocksDone(false);
        return;
    }
    ++nextBlock;
    if (report)
        report(int(nextBlock), int(blockCount));
    pause(blockPauseMs, &FirmwareFlasher::writeNextBlock);
}

void FirmwareFlasher::blocksDone(bool written)
{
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
        end(Outcome::Failed);
        return;
    }
    show(verifiedText());
    pause(beforeFinishMs, &FirmwareFlasher::finishUpdate);
}

void FirmwareFlasher::finishUpdate()
{
    // Verified is reported even when finishUpdateRom did not resolve.
    if (entries.finishUpdateRom)
        entries.finishUpdateRom(romDevicePath, emptyText, libdc::ProductCode);
    CEF_LOG_INFO(QStringLiteral("Firmware: %1 bytes written and verified").arg(image.length()));
    end(Outcome::Verified);
}

bool FirmwareFlasher::loadFirmwareImage(const QString& imagePath)
{
    if (image.load(imagePath))
        return true;
    CEF_LOG_INFO(QStringLiteral("Firmware: image refused: %1").arg(image.error()));
    return false;
}

bool FirmwareFlasher::updateModePresent() const
{
    return present(romDevicePath);
}

bool FirmwareFlasher::present(const char16_t* path) const
{
    // The library answers 0 for a present device; without deviceExist every probe fails and
    // flashFirmware ends as NotStarted or UpdateModeMissing.
    return entries.deviceExist && entries.deviceExist(path) == 0;
}
