// The page for everyone who reads it: every view in each of the tray's seven languages checked
// by axe-core inside the real page (no serious or critical finding; the findings of every view
// are printed) and for texts that are not in the chosen language, and the arrow keys that move
// within the key grid and the radio groups.

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The page's texts of one language as its module lists them, one "'key': 'text'," a line.
QJsonObject pageTexts(const QString& file)
{
    QFile source(QStringLiteral(ZQA_SOURCE_DIR "/view/js/texts/") + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression entry(QStringLiteral("^\\s*'([\\w.]+)':\\s*'((?:[^'\\\\]|\\\\.)*)',\\s*$"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})|\\\\(.)"));
    QJsonObject texts;
    const QString text = QString::fromUtf8(source.readAll());
    for (auto match = entry.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QString value = m.captured(2);
        QString plain;
        int at = 0;
        for (auto e = escape.globalMatch(value); e.hasNext();) {
            const QRegularExpressionMatch em = e.next();
            plain += value.mid(at, em.capturedStart() - at);
            plain += em.captured(1).isEmpty() ? em.captured(2) : QString(QChar(em.captured(1).toUShort(nullptr, 16)));
            at = em.capturedEnd();
        }
        texts.insert(m.captured(1), plain + value.mid(at));
    }
    return texts;
}

QString readSource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Simplified characters whose Traditional forms differ (鍵, 設, 燈, 錄 …).
const QString kSimplifiedOnly = QStringLiteral("键设灯录连开关写读导时动启择绑览档试发应钮认项标数错闭页态体务无这为节储盘复击脑报频锁戏离");

const QStringList kViews{"keyboard", "lighting", "performance", "keys", "macros", "modes", "settings"};

} // namespace

class TestPageAccessibility : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void everyViewInEveryLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("latinScript");
        QTest::newRow("en") << "en" << "en.js" << true;
        QTest::newRow("zh") << "zh" << "zh.js" << false;
        QTest::newRow("zh-TW") << "zh-TW" << "zh-TW.js" << false;
        QTest::newRow("zh-HK") << "zh-HK" << "zh-TW.js" << false;
        QTest::newRow("de-DE") << "de-DE" << "de.js" << true;
        QTest::newRow("ja") << "ja" << "ja.js" << false;
        QTest::newRow("ru") << "ru" << "ru.js" << false;
        QTest::newRow("ko") << "ko" << "ko.js" << false;
    }

    void everyViewInEveryLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(bool, latinScript);
        const QJsonObject english = pageTexts("en.js");
        const QJsonObject own = pageTexts(file);
        QVERIFY(english.size() > 100);
        // Every language has every text, and nothing the page does not use.
        QCOMPARE(QStringList(own.keys()), QStringList(english.keys()));

        if (code == QLatin1String("zh-HK")) {
            // Set as the tray reads it, in the configuration file; the page shows zh-TW's texts.
            const QString confPath = session->appPath("Resources/profiles/conf.xml");
            QString conf = readSource(confPath);
            QVERIFY(conf.contains("language=\"en\""));
            QFile out(confPath);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(conf.replace("language=\"en\"", "language=\"zh-HK\"").toUtf8());
            out.close();
            QVERIFY2(session->restart(), qPrintable(session->error()));
            QVERIFY(page().waitFor("document.querySelector('#device-list')"));
        }
        const QString axe = readSource(QStringLiteral(AXE_SCRIPT));
        QVERIFY2(!axe.isEmpty(), "axe-core is missing: script/bootstrap installs it into tests/page/axe");
        DevToolsClient& page = this->page();
        QVERIFY2(page.evaluate(axe + QStringLiteral("\n;typeof axe.run === 'function'")).toBool(), qPrintable(page.lastError()));
        QVERIFY(page.evaluate(readSource(QStringLiteral(ZQA_SOURCE_DIR "/tests/page/pagechecks.js")) + "\n;true").toBool());

        // Views with their choices open: colour and speed of an effect that uses both, a key
        // waiting for its target, a macro with a step.
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=breathing]"));
        QVERIFY(page.waitFor("document.querySelector('#lighting-color')"));
        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.click("[data-key='58:0']"));
        QVERIFY(page.focus("#key-action"));
        QVERIFY(session->pressKeys({"Down"}));
        QVERIFY(page.waitFor("document.querySelector('#key-target')"));
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-add-delay"));
        QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 1"));

        QVERIFY(page.waitFor("document.documentElement.dataset.conf === 'loaded'"));
        if (code != QLatin1String("zh-HK")) {
            page.evaluate(QStringLiteral("(() => { const s = document.querySelector('#setting-language'); s.value = '%1';"
                                         " s.dispatchEvent(new Event('change')); })()").arg(code));
        }
        const QString htmlLang = code == QLatin1String("zh") ? QStringLiteral("zh-CN")
                                 : code == QLatin1String("zh-HK") ? QStringLiteral("zh-TW") : code;
        QVERIFY2(page.waitFor(QStringLiteral("document.documentElement.lang === '%1'").arg(htmlLang)), qPrintable(htmlLang));
        QCOMPARE(page.evaluate("document.querySelector('#setting-language').value").toString(),
                 code == QLatin1String("zh-HK") ? QStringLiteral("zh-TW") : code);

        int serious = 0;
        QStringList foreign;
        QString hanText;
        for (const QString& view : kViews) {
            QVERIFY(page.click(QStringLiteral("#nav [data-view=%1]").arg(view)));
            page.evaluate("document.querySelectorAll('#toasts .toast').forEach((t) => t.remove())");
            QVERIFY(page.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))").toBool());

            const QJsonArray violations = page.evaluate("pageChecks.axe()", 30000).toArray();
            QStringList lines;
            int viewSerious = 0;
            for (const QJsonValue& value : violations) {
                const QJsonObject v = value.toObject();
                const QString impact = v.value("impact").toString();
                if (impact == QLatin1String("serious") || impact == QLatin1String("critical"))
                    ++viewSerious;
                QStringList nodes;
                for (const QJsonValue& node : v.value("nodes").toArray())
                    nodes << node.toString();
                lines << QStringLiteral("    %1 %2: %3 [%4]").arg(impact, v.value("id").toString(), v.value("help").toString(), nodes.join(", "));
            }
            qInfo().noquote() << QStringLiteral("axe %1 %2: %3 serious or critical, %4 in all")
                                     .arg(code, view).arg(viewSerious).arg(violations.size());
            for (const QString& line : lines)
                qInfo().noquote() << line;
            serious += viewSerious;
            if (code == QLatin1String("en") || code == QLatin1String("de-DE"))
                QVERIFY(!session->screenshot(QStringLiteral("%1-%2-1024x700").arg(view, code)).isEmpty());

            const QJsonValue texts = page.evaluate("pageChecks.texts()");
            QVERIFY(texts.isArray() && !texts.toArray().isEmpty());
            const QJsonValue found = page.evaluate(QStringLiteral("pageChecks.foreign(%1, %2, %3, %4)")
                                                       .arg(QString::fromUtf8(QJsonDocument(texts.toArray()).toJson(QJsonDocument::Compact)),
                                                            QString::fromUtf8(QJsonDocument(english).toJson(QJsonDocument::Compact)),
                                                            QString::fromUtf8(QJsonDocument(own).toJson(QJsonDocument::Compact)),
                                                            latinScript ? "true" : "false"));
            QVERIFY2(found.isArray(), qPrintable(page.lastError()));
            for (const QJsonValue& text : found.toArray())
                foreign << QStringLiteral("%1: %2").arg(view, text.toString());
            for (const QJsonValue& text : texts.toArray())
                hanText += text.toString();
        }
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join('\n')));
        QCOMPARE(serious, 0);

        // Traditional Chinese shows Traditional characters; the check finds Simplified ones.
        auto simplified = [&hanText]() {
            QString found;
            for (const QChar c : kSimplifiedOnly)
                if (hanText.contains(c))
                    found += c;
            return found;
        };
        if (code.startsWith(QLatin1String("zh-")))
            QVERIFY2(simplified().isEmpty(), qPrintable(simplified()));
        else if (code == QLatin1String("zh"))
            QVERIFY(simplified().size() > 10);
    }

    void arrowKeysMoveWithinTheKeyGridAndRadioGroups()
    {
        DevToolsClient& page = this->page();
        const QString tabStops = QStringLiteral("[...document.querySelectorAll('%1')].filter(e => e.tabIndex === 0).length");
        const QString focused = QStringLiteral("document.activeElement.dataset.%1");

        // The key grid is one tab stop; arrows move along a row and to the nearest key above.
        QVERIFY(page.click("#nav [data-view=keys]"));
        QCOMPARE(page.evaluate(tabStops.arg("#keyboard-layout .key")).toInt(), 1);
        QVERIFY(page.focus("[data-key='1:0']")); // Esc
        QVERIFY(session->pressKeys({"Right", "Right"}));
        QCOMPARE(page.evaluate(focused.arg("key")).toString(), QStringLiteral("60:0")); // F2
        QVERIFY(session->pressKeys({"Down"}));
        QCOMPARE(page.evaluate(focused.arg("key")).toString(), QStringLiteral("4:0")); // 3
        QVERIFY(session->pressKeys({"End", "Return"}));
        QVERIFY(page.waitFor("document.querySelector(\"[data-key='73:1']\").getAttribute('aria-pressed') === 'true'")); // PgUp
        QCOMPARE(page.evaluate(tabStops.arg("#keyboard-layout .key")).toInt(), 1);
        QVERIFY(page.evaluate("document.querySelector(\"[data-key='72:1']\").getAttribute('aria-label')").toString() == "Up arrow");

        // A radio group is one tab stop; an arrow key chooses the next effect and writes it.
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QCOMPARE(page.evaluate(tabStops.arg("#effect-choices [role=radio]")).toInt(), 1);
        QVERIFY(page.focus("#effect-choices [aria-checked=true]"));
        QVERIFY(session->pressKeys({"Right"}));
        QVERIFY(page.waitFor("document.querySelector('#effect-choices [data-value=reactive]').getAttribute('aria-checked') === 'true'"));
        QCOMPARE(page.evaluate(focused.arg("value")).toString(), QStringLiteral("reactive"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x04"), 5000);
        QCOMPARE(page.evaluate(tabStops.arg("#effect-choices [role=radio]")).toInt(), 1);
        QVERIFY(page.evaluate("document.querySelector(\".swatch[data-color='#3ddc84']\").getAttribute('aria-label')").toString() == "Green");
    }
};

ZQA_TEST_CLASS(TestPageAccessibility)
#include "testpageaccessibility.moc"
