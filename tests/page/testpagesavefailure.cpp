// A full disk while the user changes the lighting on the real page: every write and fsync below
// view/xml/ fails with ENOSPC (the fault-injection library preloaded into the program). The
// document on disk stays the old one, whole; the page says in words what failed and what
// happens next, keeps showing the change, and once there is space again Retry saves it. An
// export onto a full disk is reported the same way, with its reason.

#include "faultflags.h"
#include "pagesession.h"
#include "zqa_test.h"

#include <QFile>
#include <QtTest>

class TestPageSaveFailure : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { session.reset(); }

    void fullDiskDuringALightingChange()
    {
        FaultFlags faults;
        QVERIFY(faults.clear());
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        session->setEnvironment("LD_PRELOAD", FaultFlags::library());
        session->setEnvironment("ZQA_FAULTS", faults.path());
        QVERIFY2(session->start(), qPrintable(session->error()));
        DevToolsClient& page = session->page();
        const QByteArray original = session->documentOnDisk();
        QVERIFY(original.contains("</conf>"));
        QVERIFY(!original.contains("<lighting effect=\"off\""));

        QVERIFY(faults.set({"write /view/xml/ ENOSPC", "fsync /view/xml/ ENOSPC"}));
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=off]"));
        QVERIFY2(page.waitFor("document.querySelector('#save-error')?.dataset.reason === 'noSpace'", 5000),
                 qPrintable(page.evaluate("document.querySelector('#toasts').textContent").toString()));
        const QString message = page.evaluate("document.querySelector('#save-error .toast-text').textContent").toString();
        QCOMPARE(message, QStringLiteral("The disk is full: your change is kept and will be saved when there is space."));
        QVERIFY(!page.evaluate("document.querySelector('#toasts').textContent.includes('save xml failed')").toBool());
        session->screenshot(QStringLiteral("save-disk-full"));
        // The page keeps the change; the file is the one before it, whole.
        QCOMPARE(page.evaluate("document.querySelector('#effect-choices [data-value=off]').getAttribute('aria-checked')")
                     .toString(), QStringLiteral("true"));
        QCOMPARE(session->documentOnDisk(), original);
        QVERIFY(!faults.fired().isEmpty());

        QVERIFY(faults.clear());
        QVERIFY(page.click("#save-retry"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<lighting effect=\"off\""), 5000);
        QVERIFY(session->documentOnDisk().contains("</conf>"));
        QVERIFY(page.waitFor("!document.querySelector('#save-error')", 5000));
        QVERIFY(page.waitFor("document.querySelector('#toasts').textContent.includes('Saved')", 5000));
    }

    // A setting changed while its file cannot be written: one message, the one that says why
    // (not also the command's own failure text); the next change that is written takes it away.
    void fullDiskDuringASettingsChange()
    {
        FaultFlags faults;
        QVERIFY(faults.clear());
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        session->setEnvironment("LD_PRELOAD", FaultFlags::library());
        session->setEnvironment("ZQA_FAULTS", faults.path());
        QVERIFY2(session->start(), qPrintable(session->error()));
        DevToolsClient& page = session->page();

        QVERIFY(faults.set({"write /Resources/profiles/ ENOSPC", "fsync /Resources/profiles/ ENOSPC"}));
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.click("#setting-autostart"));
        QVERIFY2(page.waitFor("document.querySelector('#settings-save-error')?.dataset.reason === 'noSpace'", 5000),
                 qPrintable(page.evaluate("document.querySelector('#toasts').textContent").toString()));
        // A moment for a second message, had one been on its way.
        QTest::qWait(500);
        QCOMPARE(page.evaluate("document.querySelectorAll('#toasts .toast.error').length").toInt(), 1);
        QVERIFY(!page.evaluate("document.querySelector('#toasts').textContent.includes('conf failed')").toBool());
        QVERIFY(!faults.fired().isEmpty());

        QVERIFY(faults.clear());
        QVERIFY(page.click("#setting-autostart"));
        QVERIFY(page.waitFor("!document.querySelector('#settings-save-error')", 5000));
    }

    // An export into a folder on a full disk: the page says the file could not be written and
    // why; the same export once there is space writes the file and takes the message away.
    void fullDiskDuringAnExport()
    {
        FaultFlags faults;
        QVERIFY(faults.clear());
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        session->setEnvironment("LD_PRELOAD", FaultFlags::library());
        session->setEnvironment("ZQA_FAULTS", faults.path());
        QVERIFY2(session->start(), qPrintable(session->error()));
        DevToolsClient& page = session->page();
        const QString exported = session->homePath("Documents/mode1");

        QVERIFY(faults.set({"write /Documents/ ENOSPC", "fsync /Documents/ ENOSPC"}));
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-1-export"));
        QVERIFY(session->answerFileDialog("Export profile", exported));
        QVERIFY2(page.waitFor("document.querySelector('#file-save-error')", 5000),
                 qPrintable(page.evaluate("document.querySelector('#toasts').textContent").toString()));
        QCOMPARE(page.evaluate("document.querySelector('#file-save-error .toast-text').textContent").toString(),
                 QStringLiteral("The file could not be written: the disk is full. Nothing else was changed;"
                                " try again, or choose another folder."));
        QVERIFY(!page.evaluate("document.querySelector('#toasts').textContent.includes('is failed')").toBool());
        QVERIFY(!QFile::exists(exported + ".pfd")); // no half-written export either

        QVERIFY(faults.clear());
        QVERIFY(page.click("#mode-1-export"));
        QVERIFY(session->answerFileDialog("Export profile", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd") && QFile(exported + ".pfd").size() > 8, 5000);
        QVERIFY(page.waitFor("!document.querySelector('#file-save-error')", 5000));
    }

private:
    std::unique_ptr<PageSession> session;
};

ZQA_TEST_CLASS(TestPageSaveFailure)
#include "testpagesavefailure.moc"
