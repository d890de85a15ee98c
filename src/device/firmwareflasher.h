#pragma once
// Writes a firmware image into the keyboard through the device library: the keyboard is
// asked to restart into its firmware-update mode (the device "HID\Vid_04d9&Pid_b0d2"), then
// the image is erased, written in 2000-byte blocks, verified by the device and finished.
// Progress and outcome go out as the texts below; every step and its result are logged.
//
// Runs on the GUI thread. Its pauses go through a wait function that keeps the event loop
// turning (waitProcessingEvents); tests pass one that only counts.
#include "device/firmwareimagefile.h"
#include "device/libdcentrypoints.h"

#include <QString>

#include <functional>

class FirmwareFlasher
{
public:
    using Show = std::function<void(const QString& text)>;
    using Wait = std::function<void(int milliseconds)>;
    // Blocks the keyboard has taken so far, of all blocks of the image; called once before the
    // first block (0 of all) and after every block the keyboard took.
    using Progress = std::function<void(int written, int total)>;

    enum class Outcome {
        NotStarted,         // no keyboard, or no usable image: nothing was sent to the device
        UpdateModeMissing,  // the keyboard never showed up in firmware-update mode
        Verified,           // written, verified and started
        Failed,             // a block failed or the device refused the verification
    };

    static constexpr int blockLength = 2000;
    static constexpr int blockBufferSize = 2048;
    static constexpr int blockPauseMs = 20;

    FirmwareFlasher(const LibdcEntryPoints& entries, Show show, Wait wait = &waitProcessingEvents);

    // The whole sequence for the keyboard in normal mode with this hardware id.
    Outcome flashFirmware(const QString& hardwareId, const QString& imagePath);
    // For a keyboard that is already in firmware-update mode: erase, write, verify, finish.
    Outcome rewriteFirmware(const QString& imagePath);
    // Where block progress goes; nothing is reported without one. What is written does not
    // depend on it.
    void setProgress(Progress progress) { report = std::move(progress); }
    // True when the keyboard shows up in firmware-update mode.
    bool updateModePresent() const;

    // Writes the loaded image block by block; true only when every block was written. A
    // failing block stops the loop.
    bool writeFirmwareBlocks();
    bool loadFirmwareImage(const QString& imagePath);

    // True while any flasher of the process is inside flashFirmware or rewriteFirmware: the
    // program must not end then (Exit is refused), or the keyboard is left half written.
    static bool isFlashing();

    // Waits, keeping the GUI event loop turning, without spinning.
    static void waitProcessingEvents(int milliseconds);

    // The texts shown while and after flashing.
    static QString flashingText();        // before the sequence starts
    static QString updateModeMissingText();
    static QString writtenText();
    static QString writeFailedText();
    static QString verifiedText();
    static QString verifyFailedText();

private:
    bool waitForUpdateMode();
    Outcome eraseWriteAndVerify();
    bool present(const char16_t* path) const;

    const LibdcEntryPoints& entries;
    Show show;
    Wait wait;
    Progress report;
    FirmwareImageFile image;
};
