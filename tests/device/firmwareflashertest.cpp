// The flashing sequence against stand-in entry points that record every call: the probes for
// the update-mode device on a counted clock, the block plan, a failing block, a missing
// verification and images that must never be written.
#include "device/firmwareflasher.h"
#include "device/firmwareimagefile.h"
#include "zqa_test.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// One recorded bornRom call. The block is copied at the full buffer size rather than at its
// length, so a test can check the zero padding that follows the data.
struct BornCall {
    int position;
    int length;
    QByteArray block;  // all 2048 bytes handed over
};

// What the stand-in library does and saw. The clock only moves through the flasher's waits.
struct FakeRom {
    // Simulated time in milliseconds, starting at 0. Only the wait callback in flash() moves it,
    // so probe times come out exact.
    qint64 clockMs = 0;
    // -1 means no reset has been sent yet, and fakeDeviceExist then never reports the update-mode
    // device.
    qint64 resetAtMs = -1;
    qint64 updateModeDelayMs = 0;  // the keyboard shows up this long after the reset
    bool keyboardPresent = true;
    // Zero-based index into blocks of the one bornRom call that returns 5; -1 means every block is
    // accepted.
    int failingBlock = -1;
    // What checkRom returns: 0 lets the sequence go on to finish, and a nonzero value such as 3
    // makes it end as Failed.
    int checkResult = 0;
    // Order of the reset, erase, check and finish calls; blocks and probes are recorded on their
    // own.
    QStringList calls;
    QList<qint64> probesAtMs;
    QList<BornCall> blocks;
    quint32 checkedLength = 0;
    quint32 checkedValue = 0;
};
// Global because the entry points are plain function pointers with no context; init() replaces it
// before each test.
FakeRom rom;

QString text(const char16_t* wide)
{
    return QString::fromUtf16(wide);
}

bool isUpdatePath(const char16_t* path)
{
    // Any path other than libdc::UpdateModeDevicePath is treated as the keyboard itself.
    return text(path) == QString::fromUtf16(libdc::UpdateModeDevicePath);
}

// Returns 0 for present and 1 for absent. The update-mode device appears once updateModeDelayMs
// has passed since the reset: with the reset at 0 and a delay of 6000, the probe at 4000 gets 1
// and the one at 8000 gets 0.
int32_t fakeDeviceExist(const char16_t* path)
{
    if (!isUpdatePath(path))
        return rom.keyboardPresent ? 0 : 1;
    rom.probesAtMs.append(rom.clockMs);
    return rom.resetAtMs >= 0 && rom.clockMs - rom.resetAtMs >= rom.updateModeDelayMs ? 0 : 1;
}

int32_t fakeReset(const char16_t*, const char16_t*, int32_t, uint16_t value, uint8_t*, int32_t)
{
    // The value is recorded because the expected sequence checks that the reset carries 1.
    rom.calls << QStringLiteral("reset %1").arg(value);
    rom.resetAtMs = rom.clockMs;
    return 0;
}

int32_t fakeErase(const char16_t* path, const char16_t*, int32_t)
{
    // An erase aimed at any other path is recorded differently, so the sequence comparison fails
    // if the flasher erases the wrong device.
    rom.calls << (isUpdatePath(path) ? "erase" : "erase elsewhere");
    return 0;
}

int32_t fakeBorn(const char16_t*, const char16_t*, int32_t, const uint8_t* block, int32_t length,
                 int32_t position)
{
    // Reads blockBufferSize bytes whatever the length, so the flasher must always pass a whole
    // buffer.
    rom.blocks.append({position, length,
                       QByteArray(reinterpret_cast<const char*>(block), FirmwareFlasher::blockBufferSize)});
    // After the append, size minus one is this call's index, so failingBlock 1 fails the second
    // block.
    return rom.blocks.size() - 1 == rom.failingBlock ? 5 : 0;
}

int32_t fakeCheck(const char16_t*, const char16_t*, int32_t, uint32_t length, uint32_t value)
{
    rom.calls << "check";
    // Kept so the tests can see that the length and check value reach checkRom unchanged from the
    // image.
    rom.checkedLength = length;
    rom.checkedValue = value;
    return rom.checkResult;
}

int32_t fakeFinish(const char16_t*, const char16_t*, int32_t)
{
    rom.calls << "finish";
    return 0;
}

int32_t fakeRebootRom()
{
    // Returns 0 and records nothing, so rebootRom never shows up in calls.
    return 0;
}

// All seven entry points point at recorders; a test clears one of them to see how the flasher
// behaves without it.
LibdcEntryPoints fakeEntries()
{
    LibdcEntryPoints entries;
    entries.deviceExist = &fakeDeviceExist;
    entries.reset = &fakeReset;
    entries.rebootRom = &fakeRebootRom;
    entries.eraseRom = &fakeErase;
    entries.bornRom = &fakeBorn;
    entries.checkRom = &fakeCheck;
    entries.finishUpdateRom = &fakeFinish;
    return entries;
}

QByteArray firmwareData(int length)
{
    // Byte i is i*7 + i/256 truncated to a char. The i/256 term shifts each 256-byte run: byte 0
    // is 0 but byte 256 is 1, so a block written at the wrong position does not match.
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 7 + i / 256);
    return data;
}

// An image file as the firmware package carries it.
QByteArray image(const QByteArray& data, quint64 product = 0x1016, qint64 declaredLength = -1,
                 int fileSize = FirmwareImageFile::fileSize)
{
    // The buffer is fileSize zeros. The product goes at offset 0 and the data at dataOffset, then
    // the declared length, where a negative value means the real data size. The check value
    // 0xC0FFEE is the one verifiedSequence expects checkRom to receive.
    QByteArray bytes(fileSize, '\0');
    // Writes the lowest byte first: product 0x1016 over 8 bytes becomes 16 10 00 00 00 00 00 00.
    const auto putLittleEndian = [&bytes](int offset, quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[offset + i] = char(value >> (8 * i));
    };
    putLittleEndian(0, product, 8);
    bytes.replace(FirmwareImageFile::dataOffset, data.size(), data);
    putLittleEndian(FirmwareImageFile::lengthOffset,
                    declaredLength < 0 ? quint64(data.size()) : quint64(declaredLength), 8);
    putLittleEndian(FirmwareImageFile::checkOffset, 0xC0FFEEu, 4);
    return bytes;
}

} // namespace

class FirmwareFlasherTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void verifiedSequence();
    void blockPlan_data();
    void blockPlan();
    void failingMiddleBlockStopsAndIsNotVerified();
    void missingCheckRomCountsAsFailed();
    void refusedVerificationDoesNotFinish();
    void updateModeProbes_data();
    void updateModeProbes();
    void imagesNeverWritten_data();
    void imagesNeverWritten();
    void noKeyboardSendsNothing();

private:
    FirmwareFlasher::Outcome flash(const QByteArray& imageBytes,
                                   const LibdcEntryPoints& entries = fakeEntries());

    // update.bin here is rewritten by every flash() call.
    QTemporaryDir folder;
    // Every text the flasher hands to its display callback, in order.
    QStringList shown;
    // Each pause the flasher asked for, in milliseconds.
    QList<int> waits;
};

void FirmwareFlasherTest::init()
{
    // Qt Test calls init() before each test function, so no recorded state or clock time carries
    // over.
    rom = FakeRom();
    shown.clear();
    waits.clear();
}

FirmwareFlasher::Outcome FirmwareFlasherTest::flash(const QByteArray& imageBytes,
                                                    const LibdcEntryPoints& entries)
{
    const QString path = folder.filePath("update.bin");
    QFile file(path);
    // A file that cannot be written reports NotStarted without the flasher ever running.
    if (!file.open(QIODevice::WriteOnly) || file.write(imageBytes) != imageBytes.size())
        return FirmwareFlasher::Outcome::NotStarted;
    file.close();
    // Each pause moves the clock and leaves the next step waiting here; the steps run one
    // after the other, never from inside each other.
    QList<std::function<void()>> steps;
    FirmwareFlasher flasher(
        entries, [this](const QString& text) { shown << text; },
        [this, &steps](int ms, std::function<void()> next) {
            waits << ms;
            rom.clockMs += ms;
            steps.append(std::move(next));
        });
    int outcomes = 0;
    FirmwareFlasher::Outcome outcome = FirmwareFlasher::Outcome::NotStarted;
    // The id is passed through as given; fakeDeviceExist answers every path except the update-mode
    // one from keyboardPresent.
    flasher.flashFirmware(QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300"), path,
                          [&](FirmwareFlasher::Outcome result) {
                              ++outcomes;
                              outcome = result;
                          });
    // Steps run in the order they were queued, and a step may queue the next one. A step still
    // queued after isFlashing() turns false is reported as a failure.
    while (!steps.isEmpty()) {
        if (!FirmwareFlasher::isFlashing())
            QTest::qFail("a step is left over after the sequence ended", __FILE__, __LINE__);
        steps.takeFirst()();
    }
    // The outcome callback must fire exactly once, and the flasher must no longer be flashing
    // afterwards.
    if (outcomes != 1 || FirmwareFlasher::isFlashing())
        QTest::qFail("the sequence did not end exactly once", __FILE__, __LINE__);
    return outcome;
}

void FirmwareFlasherTest::verifiedSequence()
{
    // 4500 bytes give three blocks (2000, 2000 and 500), matching the three 20 ms pauses among the
    // expected waits.
    const QByteArray data = firmwareData(4500);
    QCOMPARE(flash(image(data)), FirmwareFlasher::Outcome::Verified);
    QCOMPARE(rom.calls, (QStringList{"reset 1", "erase", "check", "finish"}));
    QCOMPARE(rom.checkedLength, 4500u);
    QCOMPARE(rom.checkedValue, 0xC0FFEEu);
    QCOMPARE(shown, (QStringList{FirmwareFlasher::writtenText(), FirmwareFlasher::verifiedText()}));
    QCOMPARE(waits, (QList<int>{4000, 1000, 20, 20, 20, 100}));
    QByteArray written;
    // Joining the meaningful part of every block must rebuild the firmware byte for byte.
    for (const BornCall& call : rom.blocks)
        written += call.block.left(call.length);
    QCOMPARE(written, data);
}

void FirmwareFlasherTest::blockPlan_data()
{
    // Blocks hold 2000 bytes. When the length is a multiple of 2000, including 0, a zero-length
    // block at position length comes last: 4000 gives positions 0, 2000, 4000 with lengths 2000,
    // 2000, 0.
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("2500") << 2500 << QList<int>{0, 2000} << QList<int>{2000, 500};
    QTest::newRow("4000: a last empty block") << 4000 << QList<int>{0, 2000, 4000}
                                              << QList<int>{2000, 2000, 0};
    QTest::newRow("6000") << 6000 << QList<int>{0, 2000, 4000, 6000}
                          << QList<int>{2000, 2000, 2000, 0};
    QTest::newRow("empty") << 0 << QList<int>{0} << QList<int>{0};
}

void FirmwareFlasherTest::blockPlan()
{
    QFETCH(int, length);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, lengths);
    const QByteArray data = firmwareData(length);
    QCOMPARE(flash(image(data)), FirmwareFlasher::Outcome::Verified);
    QCOMPARE(rom.blocks.size(), positions.size());
    for (int k = 0; k < rom.blocks.size(); ++k) {
        const BornCall& call = rom.blocks.at(k);
        QCOMPARE(call.position, positions.at(k));
        QCOMPARE(call.length, lengths.at(k));
        // The block's data, then zeros up to 2048.
        QCOMPARE(call.block.left(call.length), data.mid(call.position, call.length));
        // For the zero-length block, the whole 2048-byte buffer must be zeros.
        QCOMPARE(call.block.mid(call.length), QByteArray(2048 - call.length, '\0'));
    }
}

void FirmwareFlasherTest::failingMiddleBlockStopsAndIsNotVerified()
{
    // 5000 bytes need three blocks. The second is refused, so neither check nor finish is called,
    // and the write failure is followed by the verification failure.
    rom.failingBlock = 1;
    QCOMPARE(flash(image(firmwareData(5000))), FirmwareFlasher::Outcome::Failed);
    QCOMPARE(rom.blocks.size(), 2);  // the third block is never sent
    QCOMPARE(rom.calls, (QStringList{"reset 1", "erase"}));
    QCOMPARE(shown, (QStringList{FirmwareFlasher::writeFailedText(),
                                 FirmwareFlasher::verifyFailedText()}));
}

void FirmwareFlasherTest::missingCheckRomCountsAsFailed()
{
    LibdcEntryPoints entries = fakeEntries();
    // With checkRom null, the blocks are still written, but the result is Failed and finish is
    // never called.
    entries.checkRom = nullptr;
    QCOMPARE(flash(image(firmwareData(2500)), entries), FirmwareFlasher::Outcome::Failed);
    QVERIFY(!rom.calls.contains("finish"));
    QCOMPARE(shown.last(), FirmwareFlasher::verifyFailedText());
}

void FirmwareFlasherTest::refusedVerificationDoesNotFinish()
{
    // All blocks are accepted, so writtenText is still shown before the refused check, and finish
    // is skipped.
    rom.checkResult = 3;
    QCOMPARE(flash(image(firmwareData(2500))), FirmwareFlasher::Outcome::Failed);
    QCOMPARE(rom.calls, (QStringList{"reset 1", "erase", "check"}));
    QCOMPARE(shown, (QStringList{FirmwareFlasher::writtenText(),
                                 FirmwareFlasher::verifyFailedText()}));
}

void FirmwareFlasherTest::updateModeProbes_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QList<qint64>>("probes");  // clock of each probe, counted from the reset
    QTest::addColumn<bool>("found");
    // Probes come 4000, 8000 and 13000 ms after the reset. The device is found at the first probe
    // at or after its delay: 10000 fails at 4000 and 8000 and passes at 13000, while 14000 misses
    // all three and no fourth probe follows.
    QTest::newRow("at once: first probe") << 0 << QList<qint64>{4000} << true;
    QTest::newRow("after 6 s: second probe") << 6000 << QList<qint64>{4000, 8000} << true;
    QTest::newRow("after 10 s: third probe") << 10000 << QList<qint64>{4000, 8000, 13000} << true;
    QTest::newRow("after 14 s: never") << 14000 << QList<qint64>{4000, 8000, 13000} << false;
}

void FirmwareFlasherTest::updateModeProbes()
{
    QFETCH(int, delayMs);
    QFETCH(QList<qint64>, probes);
    QFETCH(bool, found);
    rom.updateModeDelayMs = delayMs;
    const FirmwareFlasher::Outcome outcome = flash(image(firmwareData(100)));
    QCOMPARE(rom.probesAtMs, probes);
    if (found) {
        QCOMPARE(outcome, FirmwareFlasher::Outcome::Verified);
        QCOMPARE(rom.calls.value(1), QString("erase"));
    } else {
        QCOMPARE(outcome, FirmwareFlasher::Outcome::UpdateModeMissing);
        QCOMPARE(rom.calls, QStringList{"reset 1"});  // nothing erased
        QCOMPARE(shown, QStringList{FirmwareFlasher::updateModeMissingText()});
        QVERIFY(rom.blocks.isEmpty());
    }
}

void FirmwareFlasherTest::imagesNeverWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray data = firmwareData(3000);
    // The rows are rejected for: product 0x1017 instead of 0x1016; a file one byte over fileSize;
    // a declared length one byte past fileSize minus dataOffset; and a length of 2^40.
    QTest::newRow("another product") << image(data, 0x1017);
    QTest::newRow("file larger than the buffer")
        << image(data, 0x1016, -1, FirmwareImageFile::fileSize + 1);
    QTest::newRow("length reaching past the buffer")
        << image(data, 0x1016, FirmwareImageFile::fileSize - FirmwareImageFile::dataOffset + 1);
    QTest::newRow("huge length") << image(data, 0x1016, qint64(1) << 40);
}

void FirmwareFlasherTest::imagesNeverWritten()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(flash(bytes), FirmwareFlasher::Outcome::NotStarted);
    // Rejection happens before any entry point is used and before any text is shown.
    QVERIFY(rom.calls.isEmpty());  // not even the reset
    QVERIFY(rom.blocks.isEmpty());
    QVERIFY(shown.isEmpty());
}

void FirmwareFlasherTest::noKeyboardSendsNothing()
{
    // fakeDeviceExist returns 1 for the keyboard's path, so the flasher stops before the reset.
    rom.keyboardPresent = false;
    QCOMPARE(flash(image(firmwareData(3000))), FirmwareFlasher::Outcome::NotStarted);
    QVERIFY(rom.calls.isEmpty());
}

ZQA_TEST_CLASS(FirmwareFlasherTest)
#include "firmwareflashertest.moc"
