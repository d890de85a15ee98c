#pragma once
// Binding to the device library libdc. Loads it by absolute path, resolves its entry points
// once, registers its callbacks and offers enumeration, memory, property and notification
// calls to the GUI thread.
//
// The library calls its event and data callbacks on a thread of its own. They are handed to
// the GUI thread in the order they came and come out there as signals:
//   refreshRequested()      the application rebuilds its device table (enumerateDevices)
//   devicesChanged(value)   then the page event "devicesChanged" (low 16 bits of the event)
//   deviceData(text)        the page event "onDeviceData" (16 lowercase hexadecimal digits)
// Only the first device event and every fifth after it lead to refreshRequested and
// devicesChanged; a keyboard reports one change on several interfaces at once.

#include "device/libdcentrypoints.h"

#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QString>

class DataBlock;

class devices_handler : public QObject {
    Q_OBJECT
public:
    // Loads the device library (platform::deviceLibraryFileName) from the application directory.
    explicit devices_handler(QObject* parent = nullptr);
    // Loads the library at libraryPath (an absolute path).
    explicit devices_handler(const QString& libraryPath, QObject* parent = nullptr);
    ~devices_handler() override;

    static QString defaultLibraryPath();

    bool isLoaded() const { return library.isLoaded(); }
    // The library's path, and why it did not load (empty when it did or was never tried).
    QString libraryPath() const { return requestedPath; }
    QString loadError() const { return loadFailure; }
    // Whether the loaded library is the simulated keyboard of devsim/.
    bool isSimulator() const { return simulator; }
    // The resolved entry points; a null pointer means the library or that entry is missing.
    const LibdcEntryPoints& entryPoints() const { return entries; }

    // GUI thread only. A copy of the 42102-byte device list (all zero without the library).
    // Registers the data callback for the first device when there is one.
    QByteArray enumerateDevices();
    // GUI thread only. Sizes outside 0..2048 are refused without calling the library: reads
    // leave the block as it was, writes report failure.
    void read(DataBlock& block, const QString& hardwareId, int size, qint32 address);
    bool write(const QString& hardwareId, const DataBlock& block, int size, qint32 address);
    void readProp(DataBlock& block, const QString& hardwareId, int size, int propertyId);
    bool writeProp(const QString& hardwareId, const DataBlock& block, int size, int propertyId);
    // Sends the 16-bit value notifyValue(type, data); true when the library answered 0.
    bool notify(const QString& hardwareId, int type, int data);

    // Low byte: type, high byte: data, each cut to 8 bits.
    static quint16 notifyValue(int type, int data);

signals:
    void refreshRequested();
    void devicesChanged(int eventValue);
    void deviceData(const QString& hexText);

private:
    friend struct DeviceCallbackRelay;
    void load(const QString& libraryPath);
    void registerDataCallback(const QString& hardwareId, const QString& devicePath);
    void handleDeviceEvent(quint32 event);
    void handleDeviceData(const QString& hexText);
    void assertGuiThread() const;

    QLibrary library;
    QString requestedPath;
    QString loadFailure;
    bool simulator = false;
    LibdcEntryPoints entries;
    int eventCounter = 0;
};
