// Pictures of the page as users see it, at the smallest window (800 × 600), the configured size
// (1024 × 700) and maximised, in English, German and Japanese: the layout reflows without
// cutting anything off (no view is wider than the window) and the maximised window's space is
// used. The pictures go to the test output folder (docs/screenshots/ keeps a copy).

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const char* const kViews[] = {"keys", "lighting", "macros", "modes"};
const char* const kLanguages[] = {"en", "de-DE", "ja"};

bool setClientSize(const QString& confPath, const QString& size)
{
    QFile file(confPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString conf = QString::fromUtf8(file.readAll());
    file.close();
    conf.replace(QRegularExpression(QStringLiteral("clientSize=\"[^\"]*\"")), QStringLiteral("clientSize=\"%1\"").arg(size));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(conf.toUtf8()) > 0;
}

} // namespace

class TestPageScreenshots : public PageTest {
    Q_OBJECT

private slots:
    void init() {}

    void everySizeAndLanguage_data()
    {
        QTest::addColumn<QString>("clientSize");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("name");
        QTest::newRow("800x600") << "800,600" << false << "800x600";
        QTest::newRow("1024x700") << "1024,700" << false << "1024x700";
        QTest::newRow("maximised") << "1024,700" << true << "maximised";
    }

    void everySizeAndLanguage()
    {
        QFETCH(QString, clientSize);
        QFETCH(bool, maximised);
        QFETCH(QString, name);
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        QVERIFY(setClientSize(session->appPath("Resources/profiles/conf.xml"), clientSize));
        QVERIFY2(session->start(), qPrintable(session->error()));
        DevToolsClient& page = this->page();
        QVERIFY(page.waitFor("document.querySelector('#device-list')"));
        QVERIFY(page.waitFor("document.documentElement.dataset.conf === 'loaded'"));
        const QRect before = session->windowGeometry();
        if (maximised) {
            QVERIFY(page.click("#btn-maximise"));
            QTRY_VERIFY_WITH_TIMEOUT(session->windowGeometry().width() > before.width(), 5000);
        } else {
            QCOMPARE(session->windowGeometry().size(), QSize(clientSize.section(',', 0, 0).toInt(), clientSize.section(',', 1).toInt()));
        }
        // A key waiting for its target, so the keys view shows its editor.
        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.click("[data-key='58:0']"));
        for (const char* language : kLanguages) {
            page.evaluate(QStringLiteral("(() => { const s = document.querySelector('#setting-language'); s.value = '%1';"
                                         " s.dispatchEvent(new Event('change')); })()").arg(language));
            QVERIFY(page.waitFor(QStringLiteral("document.documentElement.lang === '%1'").arg(
                QLatin1String(language) == QLatin1String("de-DE") ? "de-DE" : language)));
            for (const char* view : kViews) {
                QVERIFY(page.click(QStringLiteral("#nav [data-view=%1]").arg(view)));
                page.evaluate("document.querySelectorAll('#toasts .toast').forEach((t) => t.remove())");
                // Nothing wider than the window: the layout reflowed.
                QVERIFY2(page.evaluate("document.querySelector('#content').scrollWidth <= document.querySelector('#content').clientWidth").toBool(),
                         qPrintable(QStringLiteral("%1 %2 %3 is wider than the window").arg(view, language, name)));
                const QString shot = session->screenshot(QStringLiteral("%1-%2-%3").arg(view, language, name));
                QVERIFY(!shot.isEmpty());
            }
        }
        if (maximised) {
            // The key grid grows with the window instead of keeping its size in wide margins.
            QVERIFY(page.click("#nav [data-view=keys]"));
            QVERIFY(page.evaluate("document.querySelector('#keyboard-layout').getBoundingClientRect().width > 900").toBool());
        }
    }
};

ZQA_TEST_CLASS(TestPageScreenshots)
#include "testpagescreenshots.moc"
