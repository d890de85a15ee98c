// The double-click time through the desktop's settings stores: taken only when a store holds the
// value afterwards. GNOME's store runs here on a private session bus with its own configuration
// folder, so the machine's settings are not touched.

#include "scopedvariable.h"
#include "zqa_test.h"

#include "platform/mousesettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString gnomeDoubleClickTime()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {"get", "org.gnome.desktop.peripherals.mouse", "double-click"});
    gsettings.waitForFinished();
    return QString::fromLatin1(gsettings.readAllStandardOutput()).trimmed();
}

bool hasGnomeStore()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        return false;
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {"list-keys", "org.gnome.desktop.peripherals.mouse"});
    return gsettings.waitForFinished() && gsettings.exitCode() == 0;
}

} // namespace

class TestMouseSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(home.isValid());
    }
    void noStoreTakesNothing();
    void storeThatDropsTheWriteTakesNothing();
    void gnomeStoreTakesTheValue();
    void wheelLinesGoToKdeStore();
    void wheelLinesOffTheScaleStartNothing();

private:
    QTemporaryDir home;
};

void TestMouseSettings::noStoreTakesNothing()
{
    ScopedVariable path("PATH", home.path().toLocal8Bit());
    QVERIFY(!platform::setDoubleClickTime(410));
}

// gsettings reports success even when dconf cannot reach its service; reading back shows the
// value was never stored.
void TestMouseSettings::storeThatDropsTheWriteTakesNothing()
{
    if (!hasGnomeStore())
        QSKIP("no GNOME settings store on this machine");
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    ScopedVariable display("DISPLAY", QByteArray());
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString before = gnomeDoubleClickTime();
    const int other = before == QLatin1String("410") ? 480 : 410;
    QVERIFY(!platform::setDoubleClickTime(other));
    QCOMPARE(gnomeDoubleClickTime(), before);
}

void TestMouseSettings::gnomeStoreTakesTheValue()
{
    if (!hasGnomeStore() || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("no GNOME settings store or no D-Bus daemon on this machine");
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ScopedVariable display("DISPLAY", QByteArray());
    QProcess daemon; // the settings service it starts inherits the configuration folder
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(daemon.waitForReadyRead(10000));
    const QByteArray address = daemon.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    {
        ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(platform::setDoubleClickTime(410));
        QCOMPARE(gnomeDoubleClickTime(), QStringLiteral("410"));
        QVERIFY(platform::setDoubleClickTime(970));
        QCOMPARE(gnomeDoubleClickTime(), QStringLiteral("970"));
        QVERIFY(platform::setDoubleClickTime(970)); // already held
    }
    daemon.terminate();
    QVERIFY(daemon.waitForFinished());
}

namespace {

// KDE's configuration tools as small scripts over one file, alone on PATH; every start is
// counted.
class KdeStoreStub {
public:
    explicit KdeStoreStub(const QString& folder) : folder_(folder)
    {
        write("kreadconfig5", "cat '" + store() + "' 2>/dev/null");
        write("kwriteconfig5", "eval last=\\${$#}; echo \"$last\" > '" + store() + "'");
    }
    QString value() const
    {
        QFile file(store());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    int starts() const
    {
        QFile file(folder_ + "/starts");
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

private:
    QString store() const { return folder_ + "/kdeglobals"; }
    void write(const char* name, const QString& body) const
    {
        QFile stub(folder_ + '/' + QLatin1String(name));
        stub.open(QIODevice::WriteOnly);
        stub.write(("#!/bin/sh\necho x >> '" + folder_ + "/starts'\n" + body + "\n").toUtf8());
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder_;
};

QByteArray stubPath(const QString& folder)
{
    // The stubs need a shell and cat, nothing else of the machine.
    return folder.toLocal8Bit() + ":/bin:/usr/bin";
}

} // namespace

void TestMouseSettings::wheelLinesGoToKdeStore()
{
    QTemporaryDir folder;
    KdeStoreStub kde(folder.path());
    ScopedVariable path("PATH", stubPath(folder.path()));
    QVERIFY(platform::setWheelScrollLines(7));
    QCOMPARE(kde.value(), QStringLiteral("7"));
    QVERIFY(platform::setWheelScrollLines(3));
    QCOMPARE(kde.value(), QStringLiteral("3"));
}

void TestMouseSettings::wheelLinesOffTheScaleStartNothing()
{
    QTemporaryDir folder;
    KdeStoreStub kde(folder.path());
    ScopedVariable path("PATH", stubPath(folder.path()));
    QVERIFY(!platform::setWheelScrollLines(0));
    QVERIFY(!platform::setWheelScrollLines(-3));
    QCOMPARE(kde.starts(), 0);
    QVERIFY(platform::setWheelScrollLines(1));
    QVERIFY(kde.starts() > 0);
}

ZQA_TEST_CLASS(TestMouseSettings)
#include "testmousesettings.moc"
