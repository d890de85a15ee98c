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

#include <memory>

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
    void gnomeStoreTakesTheSpeed_data();
    void gnomeStoreTakesTheSpeed();
    void speedNobodyTookFails_data();
    void speedNobodyTookFails();
    void kdeSixStoreTakesTheSpeed();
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

namespace {

// A session bus of the test's own: D-Bus starts GNOME's settings service (dconf) on it when
// gsettings first writes, with the test's configuration folder.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        daemon_.setStandardErrorFile(QProcess::nullDevice());
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForReadyRead(10000))
            address_ = daemon_.readLine().trimmed();
    }
    ~PrivateSessionBus()
    {
        daemon_.terminate();
        daemon_.waitForFinished();
    }
    QByteArray address() const { return address_; }

private:
    QProcess daemon_;
    QByteArray address_;
};

bool hasPrivateBus()
{
    return hasGnomeStore() && !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

QString gnomeSpeed()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {"get", "org.gnome.desktop.peripherals.mouse", "speed"});
    gsettings.waitForFinished();
    return QString::fromLatin1(gsettings.readAllStandardOutput()).trimmed();
}

} // namespace

void TestMouseSettings::gnomeStoreTakesTheValue()
{
    if (!hasPrivateBus())
        QSKIP("no GNOME settings store or no D-Bus daemon on this machine");
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ScopedVariable display("DISPLAY", QByteArray());
    PrivateSessionBus daemon; // the settings service it starts inherits the configuration folder
    QVERIFY(!daemon.address().isEmpty());
    {
        ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", daemon.address());
        QVERIFY(platform::setDoubleClickTime(410));
        QCOMPARE(gnomeDoubleClickTime(), QStringLiteral("410"));
        QVERIFY(platform::setDoubleClickTime(970));
        QCOMPARE(gnomeDoubleClickTime(), QStringLiteral("970"));
        QVERIFY(platform::setDoubleClickTime(970)); // already held
    }
}

// The speed scale 1 to 20 becomes GNOME's acceleration -1 to 1 (10 is the default, 0), stored
// through dconf on a private bus; the X server's pointer control is not touched.
void TestMouseSettings::gnomeStoreTakesTheSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("stored");
    QTest::newRow("slowest") << 1 << -0.9;
    QTest::newRow("slower") << 4 << -0.6;
    QTest::newRow("fastest") << 20 << 1.0;
    QTest::newRow("default") << 10 << 0.0;
}

void TestMouseSettings::gnomeStoreTakesTheSpeed()
{
    QFETCH(int, speed);
    QFETCH(double, stored);
    if (!hasPrivateBus())
        QSKIP("no GNOME settings store or no D-Bus daemon on this machine");
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ScopedVariable display("DISPLAY", QByteArray());
    ScopedVariable desktop("XDG_CURRENT_DESKTOP", "GNOME");
    PrivateSessionBus daemon;
    QVERIFY(!daemon.address().isEmpty());
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", daemon.address());
    QVERIFY(platform::setMouseSpeed(speed == 10 ? 15 : 10)); // start elsewhere
    QVERIFY(platform::setMouseSpeed(speed));
    QCOMPARE(gnomeSpeed().toDouble(), stored);
}

// On a desktop (not plain X) whose store drops the write, or with no store at all, the speed is
// not taken: the answer says so instead of claiming success.
void TestMouseSettings::speedNobodyTookFails_data()
{
    QTest::addColumn<bool>("storePresent");
    QTest::newRow("store without its service") << true;
    QTest::newRow("no store") << false;
}

void TestMouseSettings::speedNobodyTookFails()
{
    QFETCH(bool, storePresent);
    if (storePresent && !hasGnomeStore())
        QSKIP("no GNOME settings store on this machine");
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    ScopedVariable display("DISPLAY", QByteArray());
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ScopedVariable desktop("XDG_CURRENT_DESKTOP", "GNOME");
    std::unique_ptr<ScopedVariable> path;
    if (!storePresent)
        path = std::make_unique<ScopedVariable>("PATH", home.path().toLocal8Bit());
    QVERIFY(!platform::setMouseSpeed(13));
    QVERIFY(!platform::setMouseSpeed(7));
}

namespace {

// KDE's configuration tools as small scripts over one file, alone on PATH; every start is
// counted.
class KdeStoreStub {
public:
    explicit KdeStoreStub(const QString& folder, int plasma = 5) : folder_(folder)
    {
        write(QStringLiteral("kreadconfig%1").arg(plasma), "cat '" + store() + "' 2>/dev/null");
        write(QStringLiteral("kwriteconfig%1").arg(plasma), "eval last=\\${$#}; echo \"$last\" > '" + store() + "'");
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
    void write(const QString& name, const QString& body) const
    {
        QFile stub(folder_ + '/' + name);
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

// Plasma 6 renamed its tools; the speed reaches its store all the same.
void TestMouseSettings::kdeSixStoreTakesTheSpeed()
{
    QTemporaryDir folder;
    KdeStoreStub kde(folder.path(), 6);
    ScopedVariable path("PATH", stubPath(folder.path()));
    ScopedVariable desktop("XDG_CURRENT_DESKTOP", "KDE");
    // GNOME's tool is on PATH too: without a bus it stores nothing, and never the machine's own.
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    ScopedVariable display("DISPLAY", QByteArray());
    ScopedVariable config("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QVERIFY(platform::setMouseSpeed(15));
    QCOMPARE(kde.value(), QStringLiteral("0.5"));
    QVERIFY(platform::setWheelScrollLines(4));
    QCOMPARE(kde.value(), QStringLiteral("4"));
}

ZQA_TEST_CLASS(TestMouseSettings)
#include "testmousesettings.moc"
