// The mouse settings as a user meets them on three desktops: a GNOME settings store, a KDE
// settings store and a plain X session with no store. The sliders show what the desktop keeps;
// a setting no store holds is shown as such, and a change the desktop refuses puts the slider
// back and says why. The stores are stand-ins of the stores' own tools, first on the program's
// PATH, keeping their values in a folder of the test.

#include "pagesession.h"
#include "zqa_test.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// gsettings: "get SCHEMA KEY", "set SCHEMA KEY VALUE"; a "refuse" file drops every write, as
// dconf without its service does.
const char* const kGsettings = R"(#!/bin/sh
store="$ZQA_FAKE_STORE"
case "$1" in
get) if [ -f "$store/gnome-$3" ]; then cat "$store/gnome-$3"; else exit 1; fi ;;
set) [ -f "$store/refuse" ] && exit 0; printf '%s\n' "$4" > "$store/gnome-$3" ;;
*) exit 1 ;;
esac
)";

// kreadconfig5 / kwriteconfig5: "--file F --group G --key K [VALUE]"; an unset key reads empty.
const char* const kKreadconfig = R"(#!/bin/sh
f="$ZQA_FAKE_STORE/kde-$2-$4-$6"
[ -f "$f" ] && cat "$f"
exit 0
)";
const char* const kKwriteconfig = R"(#!/bin/sh
[ -f "$ZQA_FAKE_STORE/refuse" ] && exit 0
printf '%s\n' "$7" > "$ZQA_FAKE_STORE/kde-$2-$4-$6"
)";
const char* const kMissing = "#!/bin/sh\nexit 1\n";

bool writeTool(const QString& folder, const QString& name, const char* script)
{
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(script) > 0
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestPageMouseSettings : public QObject {
    Q_OBJECT

private slots:
    void slidersShowWhatTheDesktopHas_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("speed");        // the speed slider's value
        QTest::addColumn<bool>("linesHeld");       // whether the wheel lines can be changed
        QTest::addColumn<bool>("doubleClickHeld"); // whether the double-click speed can be
        QTest::addColumn<QString>("refused");      // the slider whose change the store refuses
        QTest::addColumn<QString>("kept");         // its value after the refusal

        // GNOME keeps the acceleration 0.3 (speed 13) and no wheel lines.
        QTest::newRow("GNOME store") << "GNOME" << "13" << false << true << "setting-mouse-speed" << "13";
        // KDE has never been changed: its defaults (speed 10, 3 lines, 400 ms).
        QTest::newRow("KDE store") << "KDE" << "10" << true << true << "setting-scroll-lines" << "3";
        // A plain window manager: only the X server's acceleration (14/10) exists.
        QTest::newRow("no store") << "" << "14" << false << false << "" << "";
    }

    void slidersShowWhatTheDesktopHas()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, speed);
        QFETCH(bool, linesHeld);
        QFETCH(bool, doubleClickHeld);
        QFETCH(QString, refused);
        QFETCH(QString, kept);

        QTemporaryDir tools;
        QTemporaryDir store;
        const bool gnome = desktop == QLatin1String("GNOME");
        const bool kde = desktop == QLatin1String("KDE");
        QVERIFY(writeTool(tools.path(), "gsettings", gnome ? kGsettings : kMissing));
        for (const char* plasma : {"5", "6"}) {
            QVERIFY(writeTool(tools.path(), QStringLiteral("kreadconfig") + plasma, kde ? kKreadconfig : kMissing));
            QVERIFY(writeTool(tools.path(), QStringLiteral("kwriteconfig") + plasma, kde ? kKwriteconfig : kMissing));
        }
        QVERIFY(writeTool(tools.path(), "xfconf-query", kMissing));
        if (gnome) {
            QFile speedValue(store.filePath("gnome-speed"));
            QVERIFY(speedValue.open(QIODevice::WriteOnly) && speedValue.write("0.3\n") > 0);
            speedValue.close();
            QFile doubleClick(store.filePath("gnome-double-click"));
            QVERIFY(doubleClick.open(QIODevice::WriteOnly) && doubleClick.write("400\n") > 0);
        }
        // The X server's acceleration; put back afterwards.
        QCOMPARE(QProcess::execute("xset", {"m", "14/10", "0"}), 0);
        struct Restore {
            ~Restore() { QProcess::execute("xset", {"m", "default"}); }
        } restore;

        PageSession session;
        QVERIFY2(session.prepare(), qPrintable(session.error()));
        session.setEnvironment("PATH", tools.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        session.setEnvironment("ZQA_FAKE_STORE", store.path());
        session.setEnvironment("XDG_CURRENT_DESKTOP", desktop);
        session.setEnvironment("DBUS_SESSION_BUS_ADDRESS", gnome ? "unix:path=/nonexistent-zqa-bus" : "");
        QVERIFY2(session.start(), qPrintable(session.error()));
        DevToolsClient& page = session.page();
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY2(page.waitFor("document.documentElement.dataset.mouse === 'read'", 15000), qPrintable(page.lastError()));

        const auto value = [&](const char* id) {
            return page.evaluate(QStringLiteral("document.querySelector('#%1').value").arg(id)).toString();
        };
        const auto disabled = [&](const char* id) {
            return page.evaluate(QStringLiteral("document.querySelector('#%1').disabled").arg(id)).toBool();
        };
        const auto message = [&](const QString& id) {
            return page.evaluate(QStringLiteral("document.querySelector('#%1-message').textContent").arg(id)).toString();
        };
        QCOMPARE(value("setting-mouse-speed"), speed);
        QVERIFY(!disabled("setting-mouse-speed"));
        QCOMPARE(disabled("setting-scroll-lines"), !linesHeld);
        QCOMPARE(disabled("setting-double-click"), !doubleClickHeld);
        const QString unavailable = QStringLiteral("Your desktop does not let programs change this.");
        QCOMPARE(message("setting-scroll-lines") == unavailable, !linesHeld);
        QCOMPARE(message("setting-double-click") == unavailable, !doubleClickHeld);
        if (kde)
            QCOMPARE(value("setting-scroll-lines"), QStringLiteral("3"));
        if (doubleClickHeld)
            QCOMPARE(value("setting-double-click"), QStringLiteral("8")); // 400 ms
        QVERIFY(!session.screenshot(QStringLiteral("mouse-settings-%1").arg(desktop.isEmpty() ? "none" : desktop)).isEmpty());

        if (refused.isEmpty())
            return;
        QFile refuse(store.filePath("refuse"));
        QVERIFY(refuse.open(QIODevice::WriteOnly));
        refuse.close();
        QVERIFY(page.focus("#" + refused));
        QVERIFY(session.pressKeys({"End"}));
        QVERIFY2(page.waitFor(QStringLiteral("document.querySelector('#%1-message').textContent.includes('did not take')").arg(refused), 10000),
                 qPrintable(message(refused)));
        QCOMPARE(value(refused.toLatin1().constData()), kept);
        QVERIFY(message(refused).contains(QStringLiteral("it stays at %1").arg(kept)));
        QVERIFY(!page.evaluate("!!document.querySelector('.toast.error')").toBool());
    }
};

ZQA_TEST_CLASS(TestPageMouseSettings)
#include "testpagemousesettings.moc"
