#pragma once
// Writes a firmware image into the keyboard through the device library: the keyboard is
// asked to restart into its firmware-update mode (the device "HID\Vid_04d9&Pid_b0d2"), then
// the image is erased, written in 2000-byte blocks, verified by the device and finished.
// Progress and outcome go out as the texts below; every step and its result are logged.
//
// Runs on the GUI thread as a sequence of steps: each pause is a timer, after which the next
// step runs, so the event loop is never entered again from inside a step. The outcome comes
// through the finish callback. Tests pass a wait function that only counts and runs the next
// step when they choose.
#include "device/firmwareimagefile.h"
#include "device/libdcentrypoints.h"

#include <QObject>
#include <QString>

#include <functional>

class FirmwareFlasher : public QObject
{
    Q_OBJECT
public:
    using Show = std::function<void(const QString& text)>;
    // Runs next after the pause (the default: a single-shot timer of the flasher).
    using Wait = std::function<void(int milliseconds, std::function<void()> next)>;
    // Blocks the keyboard has taken so far, of all blocks of the image; called once before the
    // first block (0 of all) and after every block the keyboard took.
    using Progress = std::function<void(int written, int total)>;

    enum class Outcome {
        NotStarted,         // no keyboard, or no usable image: nothing was sent to the device
        UpdateModeMissing,  // the keyboard never showed up in firmware-update mode
        Verified,           // written, verified and started
        Failed,             // a block failed or the device refused the verification
    };
    using Finished = std::function<void(Outcome outcome)>;

    static constexpr int blockLength = 2000;
    static constexpr int blockBufferSize = 2048;
    static constexpr int blockPauseMs = 20;

    FirmwareFlasher(const LibdcEntryPoints& entries, Show show, Wait wait = {},
                    QObject* parent = nullptr);
    // A sequence still under way when its flasher goes stops where it is (it ends as running).
    ~FirmwareFlasher() override;

    // The whole sequence for the keyboard in normal mode with this hardware id. finished is
    // called once, with the outcome; before this returns when nothing could be started.
    void flashFirmware(const QString& hardwareId, const QString& imagePath, Finished finished);
    // For a keyboard that is already in firmware-update mode: erase, write, verify, finish.
    void rewriteFirmware(const QString& imagePath, Finished finished);
    // Where block progress goes; nothing is reported without one. What is written does not
    // depend on it.
    void setProgress(Progress progress) { report = std::move(progress); }
    // True when the keyboard shows up in firmware-update mode.
    bool updateModePresent() const;
    // True while this flasher's sequence runs.
    bool running() const { return finished_ != nullptr; }

    // True while any flasher of the process is inside a sequence: the program must not end
    // then (Exit is refused), or the keyboard is left half written.
    static bool isFlashing();

    // The texts shown while and after flashing.
    static QString flashingText();        // before the sequence starts
    static QString updateModeMissingText();
    static QString writtenText();
    static QString writeFailedText();
    static QString verifiedText();
    static QString verifyFailedText();

private:
    bool begin(Finished finished);
    void end(Outcome outcome);
    void pause(int milliseconds, void (FirmwareFlasher::*next)());
    bool loadFirmwareImage(const QString& imagePath);
    // The three probes for the update-mode device: 4, 8 and 13 seconds after the reset.
    void firstProbe();
    void secondProbe();
    void thirdProbe();
    void erase();
    void writeNextBlock();
    void blocksDone(bool written);
    void finishUpdate();
    bool present(const char16_t* path) const;

    const LibdcEntryPoints& entries;
    Show show;
    Wait wait;
    Progress report;
    Finished finished_;
    FirmwareImageFile image;
    qint64 blockCount = 0;
    qint64 nextBlock = 0;
};
