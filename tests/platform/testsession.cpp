// The kind of session told from Qt's platform plugin and the session's environment.

#include "zqa_test.h"

#include "platform/session.h"

#include <QtTest>

class TestSession : public QObject {
    Q_OBJECT

private slots:
    // Each row gives Qt's platform plugin name and the session's variables, with the expected
    // server, desktop and whether an X display is there.
    void told_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("xDisplay");

        QTest::newRow("plain X") << "xcb" << QStringList{"DISPLAY=:0"} << "x11" << "other" << true;
        // The xcb plugin with WAYLAND_DISPLAY also set counts as an X window under Wayland, so the
        // server is xwayland.
        QTest::newRow("Plasma, X window")
            << "xcb" << QStringList{"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-0", "XDG_CURRENT_DESKTOP=KDE"}
            << "xwayland" << "kde" << true;
        // XDG_CURRENT_DESKTOP may hold a colon list; GNOME anywhere in it gives the gnome desktop.
        QTest::newRow("GNOME, Wayland window")
            << "wayland"
            << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "XDG_CURRENT_DESKTOP=ubuntu:GNOME"}
            << "wayland" << "gnome" << true;
        QTest::newRow("Wayland without X")
            << "wayland" << QStringList{"WAYLAND_DISPLAY=wayland-1"} << "wayland" << "other" << false;
        // XDG_SESSION_TYPE=wayland alone is enough to turn an xcb window into xwayland.
        QTest::newRow("session type only")
            << "xcb" << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=wayland"} << "xwayland"
            << "other" << true;
        // Plugin names that begin with wayland count as Wayland, and the desktop name is matched
        // without regard to case.
        QTest::newRow("Wayland plugin variant")
            << "wayland-egl" << QStringList{"WAYLAND_DISPLAY=w", "XDG_CURRENT_DESKTOP=kde"}
            << "wayland" << "kde" << false;
        // With the offscreen plugin and no variables, every answer is the fallback.
        QTest::newRow("no window system") << "offscreen" << QStringList{} << "other" << "other" << false;
    }
    void told()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, environment);
        QFETCH(QString, server);
        QFETCH(QString, desktop);
        QFETCH(bool, xDisplay);
        QProcessEnvironment env;
        // The entry is split at its first '=' only, so a value that itself contains '=' keeps it.
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        const platform::Session session = platform::sessionFrom(platform, env);
        QCOMPARE(platform::displayServerName(session.server), server);
        QCOMPARE(platform::desktopKindName(session.desktop), desktop);
        QCOMPARE(session.xDisplay, xDisplay);
    }

    // The tests' own display is an X server of their own.
    void thisProcessRunsOnX()
    {
        const platform::Session session = platform::currentSession();
        // The server is checked only when WAYLAND_DISPLAY is empty, since under Wayland the same X
        // display may be xwayland; the X display is required either way.
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            QCOMPARE(session.server, platform::DisplayServer::X11);
        QVERIFY(session.xDisplay);
    }
};

ZQA_TEST_CLASS(TestSession)
#include "testsession.moc"
