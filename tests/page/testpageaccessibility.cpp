// The page for everyone who reads it: every view in each of the tray's seven languages checked
// by axe-core inside the real page (no serious or critical finding; the findings of every view
// are printed) and for texts that are not in the chosen language, a keyboard-writing error in
// the user's language, and the arrow keys that move within the key grid and the radio groups.

#include "keyboardpagetest.h"
#include "pagetexts.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

QString readSource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Simplified characters whose Traditional forms differ (鍵, 設, 燈, 錄 …).
const QString kSimplifiedOnly = QStringLiteral("键设灯录连开关写读导时动启择绑览档试发应钮认项标数错闭页态体务无这为节储盘复击脑报频锁戏离");

const QSize kPopupSize(440, 620);

bool popupViewable()
{
    return x11windows::viewableOfSize(kPopupSize);
}

// The words the page gives its three file dialogs (title, buttons, labels, filter) and shows
// while one is open, taken from the requests as they leave the page; no dialog opens.
const char* const kDialogWords = R"JS((async () => {
  const real = window.cefQuery;
  const words = [];
  const until = async (test) => { for (let i = 0; i < 100 && !test(); ++i) await new Promise((r) => setTimeout(r, 20)); return test(); };
  window.cefQuery = (query) => {
    const request = JSON.parse(query.request);
    if (!/FileDialog/.test(request.funcname)) return real(query);
    Object.entries(request).forEach(([member, value]) => { if (member !== 'funcname' && member !== 'fileName') words.push(value); });
    return 0;
  };
  try {
    for (const action of ['export', 'import', 'browse']) {
      document.getElementById(`mode-1-${action}`).click();
      const busy = document.getElementById('busy');
      if (!await until(() => !busy.hidden)) return null;
      words.push(...[...busy.querySelectorAll('span, button')].map((node) => node.textContent.trim()));
      document.getElementById('dialog-dismiss').click();
      if (!await until(() => busy.hidden)) return null;
    }
  } finally {
    window.cefQuery = real;
  }
  return [...new Set(words)];
})())JS";

const QStringList kViews{"keyboard", "lighting", "performance", "keys", "macros", "modes", "settings"};

struct Language {
    const char* code; // the language setting
    const char* file; // its texts in view/js/texts/
    const char* htmlLang;
    const char* shownAs; // the language list's entry
    bool latinScript;
};

const Language kLanguages[] = {
    {"en", "en.js", "en", "en", true},
    {"zh", "zh.js", "zh-CN", "zh", false},
    {"zh-TW", "zh-TW.js", "zh-TW", "zh-TW", false},
    {"de-DE", "de.js", "de-DE", "de-DE", true},
    {"ja", "ja.js", "ja", "ja", false},
    {"ru", "ru.js", "ru", "ru", false},
    {"ko", "ko.js", "ko", "ko", false},
    {"zh-HK", "zh-TW.js", "zh-TW", "zh-TW", false},
};

} // namespace

class TestPageAccessibility : public KeyboardPageTest {
    Q_OBJECT

private slots:
    // One program run for all languages (each is chosen in the settings view, zh-HK in the
    // configuration file): a start per language would cost more than the checks.
    void everyViewInEveryLanguage()
    {
        const QJsonObject english = pageTexts("en.js");
        QVERIFY(english.size() > 100);
        QVERIFY2(QFile::exists(QStringLiteral(AXE_SCRIPT)), "axe-core is missing: script/bootstrap installs it into tests/page/axe");
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-add-delay"));
        QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 1"));
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=breathing]"));
        QVERIFY(page.waitFor("document.querySelector('#lighting-color')"));
        QVERIFY(page.waitFor("document.documentElement.dataset.conf === 'loaded'"));
        // States a user reaches beyond the views' first look stay open through every language:
        // the running-programs chooser and the warning about a typed path that is not there.
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-3-path"));
        QVERIFY(page.insertText("/nonexistent/zqa-game"));
        QVERIFY(page.click("#mode-3-bind"));
        QVERIFY(page.waitFor("document.querySelector('#mode-3-path-warning')"));
        QVERIFY(page.click("#mode-2-choose"));
        QVERIFY(page.waitFor("document.querySelector('#mode-2-programs')"));
        // The quick-settings pop-up opens by its shortcut, as a user opens it.
        QCOMPARE(page.evaluate("new Promise((done) => cefQuery({ request: JSON.stringify({ funcname: 'setConf',"
                               " confKey: 'showConf', confValue: 'Ctrl+Alt+M' }), onSuccess: done,"
                               " onFailure: (c, a) => done('failed:' + a) }))").toString(),
                 QString(QChar(1)));

        QStringList failures;
        for (const Language& language : kLanguages) {
            const QString code = QString::fromLatin1(language.code);
            const QJsonObject own = pageTexts(QString::fromLatin1(language.file));
            // Every language has every text, and nothing the page does not use.
            QCOMPARE(QStringList(own.keys()), QStringList(english.keys()));
            if (code == QLatin1String("zh-HK")) {
                // Set as the tray reads it, in the configuration file; the page shows zh-TW's texts.
                QVERIFY(setLanguageInConfiguration(code));
                QVERIFY2(session->restart(), qPrintable(session->error()));
                QVERIFY(page.waitFor("document.querySelector('#device-list')"));
            } else {
                page.evaluate(QStringLiteral("(() => { const s = document.querySelector('#setting-language'); s.value = '%1';"
                                             " s.dispatchEvent(new Event('change')); })()").arg(code));
            }
            QVERIFY2(page.waitFor(QStringLiteral("document.documentElement.lang === '%1'").arg(language.htmlLang)), language.code);
            QCOMPARE(page.evaluate("document.querySelector('#setting-language').value").toString(), QString::fromLatin1(language.shownAs));
            QVERIFY(loadChecks());
            // A key waiting for its target.
            QVERIFY(page.click("#nav [data-view=keys]"));
            QVERIFY(page.click("[data-key='58:0']"));
            if (!page.evaluate("!!document.querySelector('#key-target')").toBool()) {
                // Chosen as a committed choice of the list (the pop-up and the dialogs of the
                // language before had the X focus last).
                page.evaluate("(() => { const s = document.querySelector('#key-action'); s.value = 'key';"
                              " s.dispatchEvent(new Event('change')); })()");
                QVERIFY(page.waitFor("document.querySelector('#key-target')"));
            }
            failures << checkViews(code, english, own, language.latinScript);
            failures << checkFileDialogs(code, english, own, language.latinScript);
            failures << checkPopup(code, english, own, language.latinScript);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // A keyboard-writing error reaches the user in their language: nine macros of 255 steps do
    // not fit into the keyboard's 8 KiB of macro memory.
    void keyboardErrorsSpeakTheUsersLanguage()
    {
        QByteArray macros;
        for (int slot = 1; slot <= 9; ++slot) {
            macros += "<macro slot=\"" + QByteArray::number(slot) + "\" name=\"\" repeat=\"once\" delays=\"recorded\" fixedDelay=\"50\">";
            for (int step = 0; step < 255; ++step)
                macros += "<step type=\"delay\" ms=\"" + QByteArray::number(step + 1) + "\"/>";
            macros += "</macro>";
        }
        const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf version=\"1\"><modeSetting><modes>"
                                    "<mode index=\"1\" name=\"\" bindingProcess=\"\" default=\"true\"/></modes></modeSetting><profiles>"
                                    "<profile mode=\"1\"><lighting effect=\"wave\" brightness=\"80\" speed=\"3\" color=\"#d2302c\"/>"
                                    "<performance pollingRate=\"1000\" winLock=\"false\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\"/>"
                                    "<keys/><macros>" + macros + "</macros></profile></profiles>"
                                    "<systemSetting><mouse speed=\"10\" scrollLines=\"3\" doubleClick=\"4\"/></systemSetting></conf>\n";
        session->stop();
        QFile file(session->appPath("view/xml/configuration.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(document) == document.size());
        file.close();
        QVERIFY(setLanguageInConfiguration("de-DE"));
        QVERIFY2(session->start(), qPrintable(session->error()));
        DevToolsClient& page = this->page();
        QVERIFY2(page.waitFor("[...document.querySelectorAll('.toast.error')].some(t => t.textContent.includes("
                              "'ZQA300 verbunden — das aktive Profil konnte nicht geschrieben werden: "
                              "Der Makrospeicher der Tastatur ist voll.'))", 20000),
                 qPrintable(page.evaluate("document.querySelector('#toasts').textContent").toString()));
        QCOMPARE(text("#sync-state"), QStringLiteral("Schreiben auf die Tastatur fehlgeschlagen"));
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
        // Keys reach the page through the X server: wait until the page has taken both.
        const QString focusedOn = QStringLiteral("document.activeElement.dataset.key === '%1'");
        QVERIFY(session->pressKeys({"Right", "Right"}));
        QVERIFY2(page.waitFor(focusedOn.arg("60:0")), qPrintable(page.evaluate(focused.arg("key")).toString())); // F2
        QVERIFY(session->pressKeys({"Down"}));
        QVERIFY2(page.waitFor(focusedOn.arg("4:0")), qPrintable(page.evaluate(focused.arg("key")).toString())); // 3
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

private:
    bool setLanguageInConfiguration(const QString& code)
    {
        const QString path = session->appPath("Resources/profiles/conf.xml");
        QString conf = readSource(path);
        const int before = conf.size();
        conf.replace(QRegularExpression(QStringLiteral("language=\"[^\"]*\"")), QStringLiteral("language=\"%1\"").arg(code));
        QFile out(path);
        return before > 0 && out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(conf.toUtf8()) > 0;
    }

    // axe-core, loaded as the page loads its own scripts (a file URL: too large for one
    // evaluation), and the page checks beside it.
    bool loadChecks() { return loadChecks(page()); }
    bool loadChecks(DevToolsClient& page)
    {
        const QString url = QUrl::fromLocalFile(QStringLiteral(AXE_SCRIPT)).toString();
        return page.evaluate(QStringLiteral("new Promise((done) => { if (window.axe) return done(true);"
                                            " const s = document.createElement('script'); s.src = '%1';"
                                            " s.onload = () => done(typeof axe.run === 'function');"
                                            " s.onerror = () => done(false); document.head.append(s); })").arg(url))
                   .toBool()
            && page.evaluate(readSource(QStringLiteral(ZQA_SOURCE_DIR "/tests/page/pagechecks.js")) + "\n;true").toBool();
    }

    static QString json(const QJsonValue& value)
    {
        return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                               : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }

    // The texts in `texts` that are not in the language; each failure names where it was seen.
    QStringList foreignTexts(DevToolsClient& on, const QString& where, const QJsonValue& texts, const QJsonObject& english,
                             const QJsonObject& own, bool latinScript)
    {
        if (!texts.isArray() || texts.toArray().isEmpty())
            return {QStringLiteral("%1: the texts cannot be read (%2)").arg(where, on.lastError())};
        const QJsonValue found = on.evaluate(QStringLiteral("pageChecks.foreign(%1, %2, %3, %4)")
                                                 .arg(json(texts), json(english), json(own), latinScript ? "true" : "false"));
        if (!found.isArray())
            return {QStringLiteral("%1: the texts cannot be checked (%2)").arg(where, on.lastError())};
        QStringList failures;
        for (const QJsonValue& text : found.toArray())
            failures << QStringLiteral("%1: %2").arg(where, text.toString());
        return failures;
    }

    // The file dialogs: the words the page gives them, and the title of the real dialog on
    // the screen, in the language.
    QStringList checkFileDialogs(const QString& code, const QJsonObject& english, const QJsonObject& own, bool latinScript)
    {
        DevToolsClient& page = this->page();
        const QString where = code + QStringLiteral(" file dialogs");
        if (!page.click("#nav [data-view=modes]"))
            return {where + QStringLiteral(": cannot open the modes view")};
        QStringList failures = foreignTexts(page, where, page.evaluate(QString::fromLatin1(kDialogWords), 15000),
                                            english, own, latinScript);
        const QString title = own.value("dialog.exportTitle").toString();
        if (!page.click("#mode-1-export") || !session->cancelFileDialog(title))
            failures << QStringLiteral("%1: no dialog titled \"%2\" on the screen").arg(where, title);
        QTest::qWait(200);
        page.evaluate("document.getElementById('dialog-dismiss')?.click()");
        if (!page.waitFor("document.querySelector('#busy').hidden"))
            failures << where + QStringLiteral(": the wait for the dialog stays");
        return failures;
    }

    // The quick-settings pop-up, opened by its shortcut: axe-core and the texts check.
    QStringList checkPopup(const QString& code, const QJsonObject& english, const QJsonObject& own, bool latinScript)
    {
        const QString where = code + QStringLiteral(" pop-up");
        if (!session->pressKeys({"ctrl+alt+m"}))
            return {where + QStringLiteral(": the shortcut cannot be pressed")};
        for (int i = 0; i < 100 && !popupViewable(); ++i)
            QTest::qWait(100);
        // A pop-up closed a moment ago may still be listed: the one that answers is the new one.
        std::unique_ptr<DevToolsClient> quick;
        for (int attempt = 0; attempt < 20 && !quick; ++attempt) {
            auto client = std::make_unique<DevToolsClient>();
            if (client->connectToPage(session->debuggingPort(), QStringLiteral("/view/index.html#quick"), 5000)
                && client->waitFor("document.documentElement.dataset.ready === 'true' && !window.zqaCheckedPopup", 3000))
                quick = std::move(client);
            else
                QTest::qWait(300);
        }
        if (!quick)
            return {where + QStringLiteral(": does not open")};
        QStringList failures;
        if (!quick->waitFor("document.querySelector('#quick-keyboard').dataset.state === 'connected'"))
            failures << where + QStringLiteral(": the keyboard is not shown");
        if (!loadChecks(*quick))
            return failures << where + QStringLiteral(": the checks cannot be loaded");
        quick->evaluate("document.querySelectorAll('#toasts .toast').forEach((t) => t.remove())");
        int serious = 0;
        for (const QJsonValue& value : quick->evaluate("pageChecks.axe()", 30000).toArray()) {
            const QJsonObject v = value.toObject();
            const QString impact = v.value("impact").toString();
            qInfo().noquote() << QStringLiteral("axe %1: %2 %3").arg(where, impact, v.value("id").toString());
            serious += impact == QLatin1String("serious") || impact == QLatin1String("critical");
        }
        if (serious)
            failures << QStringLiteral("%1: %2 serious or critical axe findings").arg(where).arg(serious);
        failures << foreignTexts(*quick, where, quick->evaluate("pageChecks.texts()"), english, own, latinScript);
        // Closed by its own button, pressed after the evaluation has answered.
        quick->evaluate("window.zqaCheckedPopup = true; (setTimeout(() => document.getElementById('btn-close').click(), 50), true)");
        for (int i = 0; i < 100 && popupViewable(); ++i)
            QTest::qWait(100);
        if (popupViewable())
            failures << where + QStringLiteral(": does not close");
        // Back in the main window, as a user comes back: a click into it.
        if (!clickOnScreen("#nav [data-view=keys]"))
            failures << where + QStringLiteral(": the main window cannot be clicked");
        return failures;
    }

    // Every view under axe-core (its findings printed) and the texts check; what failed.
    QStringList checkViews(const QString& code, const QJsonObject& english, const QJsonObject& own, bool latinScript)
    {
        DevToolsClient& page = this->page();
        QStringList failures;
        QString shownText;
        for (const QString& view : kViews) {
            if (!page.click(QStringLiteral("#nav [data-view=%1]").arg(view))) {
                failures << QStringLiteral("%1 %2: cannot open the view").arg(code, view);
                continue;
            }
            page.evaluate("document.querySelectorAll('#toasts .toast').forEach((t) => t.remove())");
            page.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");

            QElapsedTimer axeTime;
            axeTime.start();
            const QJsonArray violations = page.evaluate("pageChecks.axe()", 30000).toArray();
            int serious = 0;
            QStringList lines;
            for (const QJsonValue& value : violations) {
                const QJsonObject v = value.toObject();
                const QString impact = v.value("impact").toString();
                if (impact == QLatin1String("serious") || impact == QLatin1String("critical"))
                    ++serious;
                QStringList nodes;
                for (const QJsonValue& node : v.value("nodes").toArray())
                    nodes << node.toString();
                lines << QStringLiteral("    %1 %2: %3 [%4]").arg(impact, v.value("id").toString(), v.value("help").toString(), nodes.join(", "));
            }
            qInfo().noquote() << QStringLiteral("axe %1 %2: %3 serious or critical, %4 in all (%5 ms)")
                                     .arg(code, view).arg(serious).arg(violations.size()).arg(axeTime.elapsed());
            for (const QString& line : lines)
                qInfo().noquote() << line;
            if (serious)
                failures << QStringLiteral("%1 %2: %3 serious or critical axe findings").arg(code, view).arg(serious);
            if (code == QLatin1String("en") || code == QLatin1String("de-DE"))
                session->screenshot(QStringLiteral("%1-%2-1024x700").arg(view, code));

            const QJsonValue texts = page.evaluate("pageChecks.texts()");
            const auto json = [](const auto& value) { return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)); };
            const QJsonValue found = page.evaluate(QStringLiteral("pageChecks.foreign(%1, %2, %3, %4)")
                                                       .arg(json(texts.toArray()), json(english), json(own), latinScript ? "true" : "false"));
            if (!texts.isArray() || texts.toArray().isEmpty() || !found.isArray())
                failures << QStringLiteral("%1 %2: the texts cannot be read (%3)").arg(code, view, page.lastError());
            for (const QJsonValue& text : found.toArray())
                failures << QStringLiteral("%1 %2: %3").arg(code, view, text.toString());
            for (const QJsonValue& text : texts.toArray())
                shownText += text.toString();
        }
        // Traditional Chinese shows Traditional characters; the check does find Simplified ones.
        QString simplified;
        for (const QChar c : kSimplifiedOnly)
            if (shownText.contains(c))
                simplified += c;
        if (code.startsWith(QLatin1String("zh-")) && !simplified.isEmpty())
            failures << QStringLiteral("%1: Simplified characters %2").arg(code, simplified);
        if (code == QLatin1String("zh") && simplified.size() < 10)
            failures << QStringLiteral("zh: only %1 of the Simplified characters").arg(simplified);
        return failures;
    }
};

ZQA_TEST_CLASS(TestPageAccessibility)
#include "testpageaccessibility.moc"
