// The profile document is never discarded: the real program and page start over a document that
// the page cannot take as it is, or over a bridge whose first read fails or comes too late. The
// original bytes stay (as the document or in its history), every mode, binding and profile the
// page can read is still in the live document, and the page says what it did. The history
// lists the versions saves replaced and puts one back with one click.

#include "pagesession.h"
#include "zqa_test.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Saves of one document closer together than this are kept as one version.
constexpr int kBurstMs = 2100;

// A user's document: three modes, one named and one bound, a remapped key and a macro early on.
QByteArray userDocument(const QByteArray& macroName = "Combo", bool withSystemSetting = true)
{
    QByteArray document =
        "<?xml version=\"1.0\"?>\n<conf version=\"1\">\n\t<modeSetting>\n\t\t<modes>\n"
        "\t\t\t<mode index=\"1\" name=\"Work\" bindingProcess=\"\" default=\"true\" />\n"
        "\t\t\t<mode index=\"2\" name=\"\" bindingProcess=\"/usr/bin/zqa-game\" default=\"false\" />\n"
        "\t\t\t<mode index=\"3\" name=\"\" bindingProcess=\"\" default=\"false\" />\n"
        "\t\t</modes>\n\t</modeSetting>\n\t<profiles>\n\t\t<profile mode=\"1\">\n"
        "\t\t\t<lighting effect=\"static\" brightness=\"40\" speed=\"2\" color=\"#00ff00\" />\n"
        "\t\t\t<performance pollingRate=\"500\" winLock=\"true\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\" />\n"
        "\t\t\t<keys>\n\t\t\t\t<key code=\"58\" ext=\"false\" action=\"key\" target=\"29\" targetExt=\"false\" />\n\t\t\t</keys>\n"
        "\t\t\t<macros>\n\t\t\t\t<macro slot=\"1\" name=\"" + macroName + "\" repeat=\"once\" delays=\"recorded\" fixedDelay=\"50\">\n"
        "\t\t\t\t\t<step type=\"down\" code=\"30\" ext=\"false\" />\n\t\t\t\t\t<step type=\"delay\" ms=\"120\" />\n"
        "\t\t\t\t\t<step type=\"up\" code=\"30\" ext=\"false\" />\n\t\t\t\t</macro>\n\t\t\t</macros>\n"
        "\t\t</profile>\n";
    for (const char* mode : {"2", "3"})
        document += QByteArray("\t\t<profile mode=\"") + mode + "\">\n"
            "\t\t\t<lighting effect=\"breathing\" brightness=\"70\" speed=\"4\" color=\"#123456\" />\n"
            "\t\t\t<performance pollingRate=\"1000\" winLock=\"false\" altTabLock=\"true\" altF4Lock=\"false\" capsLockOff=\"false\" />\n"
            "\t\t\t<keys />\n\t\t\t<macros />\n\t\t</profile>\n";
    document += "\t</profiles>\n";
    if (withSystemSetting)
        document += "\t<systemSetting>\n\t\t<mouse speed=\"7\" scrollLines=\"5\" doubleClick=\"2\" />\n\t</systemSetting>\n";
    return document + "</conf>\n";
}

// Wraps the page's cefQuery before its scripts run: the first queryProfile is answered with a
// failure ("fail") or answered only after the page's time-out ("slow").
QString faultScript(const QString& fault)
{
    return QStringLiteral(R"((() => {
  const fault = window.__zqaFault = { kind: '%1', hits: 0 };
  let real = window.cefQuery;
  const wrapped = (query) => {
    let name = '';
    try { name = JSON.parse(query.request).funcname; } catch (e) {}
    if (name !== 'queryProfile' || fault.hits > 0) return real(query);
    fault.hits += 1;
    if (fault.kind === 'fail') {
      setTimeout(() => query.onFailure(0, 'queryProfile load xml file failed!'), 0);
      return -1;
    }
    const onSuccess = query.onSuccess;
    return real({ ...query, onSuccess: (answer) => setTimeout(() => onSuccess(answer), 6500) });
  };
  Object.defineProperty(window, 'cefQuery', {
    configurable: true, get: () => real && wrapped, set: (value) => { real = value; } });
})())").arg(fault);
}

} // namespace

class TestPageDocuments : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { session.reset(); }
    void documentIsNeverDiscarded_data();
    void documentIsNeverDiscarded();
    void historyRestoresWithOneClick();
    void unsavedChangesAreOfferedAtNextStart();
    void missingDocumentIsCreatedFromTheDefault();

private:
    QList<QByteArray> historyFiles() const;
    std::unique_ptr<PageSession> session;
};

QList<QByteArray> TestPageDocuments::historyFiles() const
{
    QList<QByteArray> files;
    const QDir folder(session->appPath("view/xml/history/configuration.xml"));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    return files;
}

void TestPageDocuments::documentIsNeverDiscarded_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("fault");           // of the first read, or empty
    QTest::addColumn<QString>("outcome");         // the page's data-document: loaded or the repair
    QTest::addColumn<QStringList>("kept");        // texts the live document still holds
    QTest::addColumn<QStringList>("gone");        // texts it no longer holds

    const QStringList everything{"name=\"Work\"", "bindingProcess=\"/usr/bin/zqa-game\"",
                                 "name=\"Combo\"", "effect=\"static\"", "target=\"29\"",
                                 "<profile mode=\"3\">", "speed=\"7\""};
    const QStringList everythingButMouse = QStringList(everything.mid(0, 6)) << "<systemSetting>";
    const QByteArray whole = userDocument();
    QTest::newRow("first query fails once") << whole << "fail" << "loaded" << everything << QStringList();
    QTest::newRow("first query slower than the time-out") << whole << "slow" << "loaded" << everything << QStringList();
    QTest::newRow("document without systemSetting")
        << userDocument("Combo", false) << "" << "older" << everythingButMouse << QStringList();
    // Cut after the first profile: the modes, their bindings and profile 1 can still be read.
    QTest::newRow("document cut off") << whole.left(whole.size() * 2 / 3) << "" << "cutOff"
                                      << QStringList(everything.mid(0, 5)) << QStringList();
    QTest::newRow("foreign root") << QByteArray("<?xml version=\"1.0\"?>\n<library>\n\t<book title=\"x\"/>\n</library>\n")
                                  << "" << "foreign" << QStringList{"<mode index=\"1\""} << QStringList{"<library"};
    QTest::newRow("macro name holding U+0001") << userDocument("Com&#01;bo") << "" << "characters"
                                                << everything << QStringList{"&#01;", "&#1;"};
}

void TestPageDocuments::documentIsNeverDiscarded()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, fault);
    QFETCH(QString, outcome);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);

    session = std::make_unique<PageSession>();
    QVERIFY2(session->prepare(), qPrintable(session->error()));
    QFile file(session->appPath("view/xml/configuration.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
    file.close();
    QVERIFY2(session->start(), qPrintable(session->error()));
    DevToolsClient& page = session->page();
    if (!fault.isEmpty()) {
        // The page is loaded again with the fault in place before its scripts.
        QVERIFY(!page.call("Page.enable").contains("error"));
        QVERIFY(!page.call("Page.addScriptToEvaluateOnNewDocument", {{"source", faultScript(fault)}})
                     .contains("error"));
        QVERIFY(!page.call("Page.reload").contains("error"));
        const bool ready = page.waitFor("window.__zqaFault && window.__zqaFault.hits > 0"
                                        " && document.documentElement.dataset.ready === 'true'", 30000);
        QVERIFY2(ready, qPrintable(page.evaluate("JSON.stringify([window.__zqaFault, document.documentElement.dataset,"
                                                 " document.body.innerText.slice(0, 400)])").toString()));
    }

    QCOMPARE(page.evaluate("document.documentElement.dataset.document").toString(), outcome);
    const QByteArray live = session->documentOnDisk();
    QVERIFY2(live == document || historyFiles().contains(document), "the original bytes are gone");
    for (const QString& text : kept)
        QVERIFY2(live.contains(text.toUtf8()), qPrintable(text + " is missing from:\n" + live));
    for (const QString& text : gone)
        QVERIFY2(!live.contains(text.toUtf8()), qPrintable(text + " is still in:\n" + live));

    if (outcome == QLatin1String("loaded")) {
        QCOMPARE(live, document); // nothing was reset or repaired
        QVERIFY(page.evaluate("!document.querySelector('#document-notice, #document-error')").toBool());
        return;
    }
    // The page says what happened and names the kept version, which holds the original.
    QCOMPARE(page.evaluate("document.querySelector('#document-notice')?.dataset.kind").toString(), outcome);
    const QString notice = page.evaluate("document.querySelector('#document-notice').textContent").toString();
    const QStringList versions = QDir(session->appPath("view/xml/history/configuration.xml")).entryList(QDir::Files);
    bool named = false;
    for (const QString& version : versions) {
        QFile kept(session->appPath("view/xml/history/configuration.xml/") + version);
        named = named || (notice.contains(version) && kept.open(QIODevice::ReadOnly) && kept.readAll() == document);
    }
    QVERIFY2(named, qPrintable(notice));
    if (outcome == QLatin1String("cutOff"))
        session->screenshot(QStringLiteral("document-notice-cut-off"));
    // The page reads its repaired document back as it is at the next start.
    QVERIFY2(session->restart(), qPrintable(session->error()));
    QCOMPARE(page.evaluate("document.documentElement.dataset.document").toString(), QStringLiteral("loaded"));
    QCOMPARE(session->documentOnDisk(), live);
}

// Three changes saved; the History card lists them newest first with what changed, and its
// Restore button (once confirmed) puts the chosen version back byte for byte, itself listed
// afterwards.
void TestPageDocuments::historyRestoresWithOneClick()
{
    session = std::make_unique<PageSession>();
    QVERIFY2(session->prepare(), qPrintable(session->error()));
    QVERIFY2(session->start(), qPrintable(session->error()));
    DevToolsClient& page = session->page();
    const QByteArray original = session->documentOnDisk();

    QVERIFY(page.click("#nav [data-view=lighting]"));
    QVERIFY(page.click("#effect-choices [data-value=off]"));
    QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<lighting effect=\"off\""), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(historyFiles().size(), 1, 5000);
    // Saves within a moment of each other are one version; the next change comes after that
    // moment (the write above already happened), as a separate piece of work.
    QTest::qWait(kBurstMs);
    QVERIFY(page.click("#nav [data-view=modes]"));
    QVERIFY(page.click("#mode-2-path"));
    QVERIFY(page.insertText("/usr/bin/zqa-game"));
    QVERIFY(page.click("#mode-2-bind"));
    // The game is not installed: bound knowingly.
    QVERIFY(page.waitFor("document.querySelector('#mode-2-bind-anyway')"));
    QVERIFY(page.click("#mode-2-bind-anyway"));
    QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("bindingProcess=\"/usr/bin/zqa-game\""), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(historyFiles().size(), 2, 5000);
    const QByteArray changed = session->documentOnDisk();

    // Listed again when the view comes into sight.
    QVERIFY(page.click("#nav [data-view=lighting]"));
    QVERIFY(page.click("#nav [data-view=modes]"));
    QVERIFY(page.waitFor("document.querySelectorAll('#history-list .history-entry').length === 2", 10000));
    const QString newest = page.evaluate("document.querySelector('#history-list .history-entry .history-what').textContent").toString();
    QVERIFY2(newest.contains("Mode 2 binding"), qPrintable(newest));
    const QString oldest = page.evaluate("document.querySelectorAll('#history-list .history-what')[1].textContent").toString();
    QVERIFY2(oldest.contains("Mode 1 lighting"), qPrintable(oldest));

    page.evaluate("document.querySelector('#history').scrollIntoView()");
    session->screenshot(QStringLiteral("modes-history"));
    // The messages of the changes are dismissed, as they would cover the button.
    while (page.evaluate("!!document.querySelector('.toast-close')").toBool())
        QVERIFY(page.click(".toast-close"));
    QVERIFY(page.click("#history-restore-1"));
    // Restore asks first, with what it takes back.
    QVERIFY(page.waitFor("document.querySelector('#history-confirm')", 5000));
    QVERIFY(page.click("#history-confirm"));
    QTRY_COMPARE_WITH_TIMEOUT(session->documentOnDisk(), original, 5000);
    QVERIFY(page.waitFor("document.querySelectorAll('#history-list .history-entry').length === 3", 10000));
    QCOMPARE(historyFiles().last(), changed);
    // The list is drawn once when the version is kept and again when the page has read the
    // restored document: the entry's words are those of the second drawing.
    const char* newestEntry = "document.querySelector('#history-list .history-what').textContent";
    const bool described = page.waitFor(
        QStringLiteral("(%1).includes('Mode 1 lighting') && (%1).includes('Mode 2 binding')").arg(newestEntry), 10000);
    QVERIFY2(described, qPrintable(page.evaluate(newestEntry).toString()));
}

// The document cannot be written (a folder took its place): the page says so at once, the
// program keeps the text aside when it ends and logs it, and the next start offers it back.
void TestPageDocuments::unsavedChangesAreOfferedAtNextStart()
{
    session = std::make_unique<PageSession>();
    QVERIFY2(session->prepare(), qPrintable(session->error()));
    QVERIFY2(session->start(), qPrintable(session->error()));
    DevToolsClient& page = session->page();
    const QString document = session->appPath("view/xml/configuration.xml");
    const QByteArray original = session->documentOnDisk();
    QVERIFY(QFile::remove(document) && QDir().mkdir(document));

    QVERIFY(page.click("#nav [data-view=lighting]"));
    QVERIFY(page.click("#effect-choices [data-value=off]"));
    QVERIFY2(page.waitFor("document.querySelector('#toasts').textContent.includes('could not be saved')", 5000),
             qPrintable(page.evaluate("document.querySelector('#toasts').textContent").toString()));

    session->stop();
    const QDir history(session->appPath("view/xml/history/configuration.xml"));
    const QStringList unsaved = history.entryList({"unsaved-*.xml"}, QDir::Files);
    QCOMPARE(unsaved.size(), 1);
    QFile kept(history.filePath(unsaved.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly) && kept.readAll().contains("<lighting effect=\"off\""));
    QFile log(session->appPath("web.log"));
    QVERIFY(log.open(QIODevice::ReadOnly) && log.readAll().contains("could not be written at exit"));

    QVERIFY(QDir(document).removeRecursively());
    QFile restored(document);
    QVERIFY(restored.open(QIODevice::WriteOnly) && restored.write(original) == original.size());
    // The document as it was before the changes that were not saved.
    QVERIFY(restored.flush());
    QVERIFY(restored.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    restored.close();
    QVERIFY2(session->start(), qPrintable(session->error()));
    QVERIFY(page.waitFor("document.querySelector('#unsaved-restore')", 10000));
    QVERIFY(page.click("#unsaved-restore"));
    QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<lighting effect=\"off\""), 5000);
}

// No document at all: it is made from the shipped default at once (no wait for a read that is
// never answered), and the page says so instead of offering a Retry that cannot succeed.
void TestPageDocuments::missingDocumentIsCreatedFromTheDefault()
{
    session = std::make_unique<PageSession>();
    QVERIFY2(session->prepare(), qPrintable(session->error()));
    QVERIFY(QFile::remove(session->appPath("view/xml/configuration.xml")));
    QVERIFY2(session->start(), qPrintable(session->error()));
    DevToolsClient& page = session->page();
    QCOMPARE(page.evaluate("document.documentElement.dataset.document").toString(), QStringLiteral("missing"));
    QVERIFY(page.evaluate("!document.querySelector('#document-error')").toBool());
    const QString notice = page.evaluate("document.querySelector('#document-notice').textContent").toString();
    QVERIFY2(notice.contains("created from the shipped default"), qPrintable(notice));
    QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<mode index=\"1\""), 5000);
    QVERIFY(session->documentOnDisk().trimmed().endsWith("</conf>"));
}

ZQA_TEST_CLASS(TestPageDocuments)
#include "testpagedocuments.moc"
