// "Why is my keyboard not listed?": the real program, with no device library, a library that
// lists nothing (the recording stand-in) or the simulator, and its USB checks pointed at fixture
// folders laid out like /sys and /dev. The page's empty keyboard list says why, in the user's
// language, and names the command that installs the device access rule where that is the cure.

#include "pagesession.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A keyboard of the vendor on USB port 1-3 with one HID node, hidraw2, as sysfs shows it; its
// node below dev/ is readable, or a link to nowhere (a node only root may open cannot be built
// here: the tests may run as root, who opens anything).
bool layOutKeyboard(const QString& root, bool readable)
{
    const QString device = root + "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
    const QString hidraw = device + "/1-3:1.0/0003:04D9:A1CD.0004/hidraw/hidraw2";
    return writeFile(device + "/idVendor", "04d9\n") && writeFile(device + "/idProduct", "a1cd\n")
        && QDir().mkpath(hidraw) && QDir().mkpath(root + "/sys/bus/usb/devices")
        && QDir().mkpath(root + "/sys/class/hidraw")
        && QFile::link(device, root + "/sys/bus/usb/devices/1-3")
        && QFile::link(hidraw, root + "/sys/class/hidraw/hidraw2")
        && (readable ? writeFile(root + "/dev/hidraw2", "")
                     : QDir().mkpath(root + "/dev") && QFile::link(root + "/nowhere", root + "/dev/hidraw2"));
}

// Another vendor's device: present on USB, but not the keyboard.
bool layOutOtherDevice(const QString& root)
{
    const QString device = root + "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    return writeFile(device + "/idVendor", "046d\n") && QDir().mkpath(root + "/sys/bus/usb/devices")
        && QFile::link(device, root + "/sys/bus/usb/devices/1-1") && QDir().mkpath(root + "/dev");
}

} // namespace

class TestPageKeyboardDiagnosis : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        session.reset();
        checkRoot.reset();
    }

    void emptyListSaysWhy_data()
    {
        QTest::addColumn<QString>("library"); // "none", "broken", "standin", "simulator"
        QTest::addColumn<QString>("usb");     // "none", "unreadable", "readable"
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("no library") << "none" << "unreadable" << "en" << "noLibrary"
            << "The keyboard library is missing from the program folder";
        QTest::newRow("library does not load") << "broken" << "none" << "en" << "libraryUnloadable"
            << "The keyboard library could not be loaded: ";
        QTest::newRow("library present, no device") << "standin" << "none" << "en" << "noDevice"
            << "No ZQA300 is plugged in.";
        QTest::newRow("device present, unreadable") << "standin" << "unreadable" << "en"
            << "deviceUnreadable" << "A ZQA300 is plugged in, but you are not allowed to open it.";
        QTest::newRow("device present, unreadable, Chinese") << "standin" << "unreadable" << "zh"
            << "deviceUnreadable" << "已插入 ZQA300，但你没有打开它的权限。";
        QTest::newRow("device present, readable") << "standin" << "readable" << "en"
            << "deviceReadable" << "A ZQA300 is plugged in and can be opened";
        QTest::newRow("simulator") << "simulator" << "unreadable" << "zh" << "simulator"
            << "正在使用模拟键盘";
    }

    void emptyListSaysWhy()
    {
        QFETCH(QString, library);
        QFETCH(QString, usb);
        QFETCH(QString, language);
        QFETCH(QString, reason);
        QFETCH(QString, text);

        checkRoot = std::make_unique<QTemporaryDir>();
        const QString root = checkRoot->path();
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        const QString libraryPath = session->appPath("libdc.so");
        QFile::remove(libraryPath);
        if (library == "broken")
            QVERIFY(writeFile(libraryPath, "not a library"));
        else if (library == "standin")
            QVERIFY(QFile::copy(DC_RECORDER_PATH, libraryPath));
        else if (library == "simulator")
            QVERIFY(QFile::copy(QStringLiteral(ZQA_APP_DIR "/libdc.so"), libraryPath));
        QVERIFY(layOutOtherDevice(root));
        if (usb != "none")
            QVERIFY(layOutKeyboard(root, usb == "readable"));
        session->setEnvironment("ZQA_DEVICE_CHECK_ROOT", root);
        if (language != "en")
            QVERIFY(setLanguage(language));
        if (library == "simulator")
            session->devsim({"unplug", PageSession::kKeyboard});
        QVERIFY2(session->start(), qPrintable(session->error()));

        DevToolsClient& page = session->page();
        QVERIFY(page.waitFor("document.querySelector('#no-devices-reason')", 10000));
        QCOMPARE(page.evaluate("document.querySelector('#no-devices-reason').dataset.reason").toString(), reason);
        const QString shown = page.evaluate("document.querySelector('#no-devices-reason').textContent").toString();
        QVERIFY2(shown.contains(text), qPrintable(shown));
        const QString command = page.evaluate("document.querySelector('#no-devices-command')?.textContent ?? ''").toString();
        if (reason == "deviceUnreadable")
            QCOMPARE(command, QStringLiteral("\"%1\" --system-rules").arg(session->appPath("install.sh")));
        else
            QCOMPARE(command, QString());
    }

private:
    bool setLanguage(const QString& language)
    {
        QFile conf(session->appPath("Resources/profiles/conf.xml"));
        if (!conf.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = conf.readAll();
        conf.close();
        text.replace("language=\"en\"", "language=\"" + language.toUtf8() + "\"");
        return writeFile(conf.fileName(), text);
    }

    std::unique_ptr<QTemporaryDir> checkRoot; // stands in for / (its sys/ and dev/)
    std::unique_ptr<PageSession> session;
};

ZQA_TEST_CLASS(TestPageKeyboardDiagnosis)
#include "testpagekeyboarddiagnosis.moc"
