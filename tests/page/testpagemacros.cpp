// The macro editor end to end: keys typed on the display are recorded through the program's
// keyboard hook, the steps are edited, the macro is written into the simulated keyboard's macro
// memory and read back, and assigned to a key. Recording also runs with the window hidden.

#include "keyboardpagetest.h"
#include "zqa_test.h"
#include "x11windows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The macro bytes the keyboard should hold for the <step> elements of a saved <macro>.
QString expectedBytes(const QByteArray& macroXml, int fixedDelay = -1)
{
    // The header is four items: 0x4d, the step count filled in after the loop, and two zero bytes;
    // each step adds four more, so 7 steps make 4 + 28 = 32 bytes.
    QStringList items{"0x4d", "", "0x00", "0x00"};
    int count = 0;
    // Key steps carry code and ext in captures 2 and 3, and delays carry ms in capture 4.
    const QRegularExpression step(QStringLiteral("<step type=\"(\\w+)\" (?:code=\"(\\d+)\" ext=\"(\\w+)\"|ms=\"(\\d+)\")"));
    // Only the low byte is kept, as two lowercase hex digits: 300 becomes 0x2c.
    auto hex = [](int value) { return QStringLiteral("0x%1").arg(value & 0xff, 2, 16, QLatin1Char('0')); };
    for (auto match = step.globalMatch(QString::fromUtf8(macroXml)); match.hasNext(); ++count) {
        const QRegularExpressionMatch m = match.next();
        if (m.captured(1) == QLatin1String("delay")) {
            // A fixed delay replaces every recorded ms, which matches a macro saved with fixed
            // delays.
            const int ms = fixedDelay >= 0 ? fixedDelay : m.captured(4).toInt();
            // A delay is 0x03 followed by ms in three bytes, low byte first: 40 ms gives
            // 0x03,0x28,0x00,0x00.
            items << "0x03" << hex(ms) << hex(ms >> 8) << hex(ms >> 16);
        } else {
            // A press is 0x01 and a release 0x02, followed by the code's low byte, 0x01 for an
            // extended key and a zero pad: a press of code 30 gives 0x01,0x1e,0x00,0x00.
            items << (m.captured(1) == QLatin1String("down") ? "0x01" : "0x02") << hex(m.captured(2).toInt())
                  << (m.captured(3) == QLatin1String("true") ? "0x01" : "0x00") << "0x00";
        }
    }
    // Only the low byte of the step count is written into the header.
    items[1] = hex(count);
    return items.join(',');
}

// Returns the first macro element from its opening tag up to, but not including, its closing tag,
// or an empty array when either tag is missing.
QByteArray macroElement(const QByteArray& document)
{
    const int start = document.indexOf("<macro ");
    const int end = document.indexOf("</macro>", start);
    return start < 0 || end < 0 ? QByteArray() : document.mid(start, end - start);
}

bool typeOnDisplay(const QStringList& keys)
{
    // Types the keys on the X display with xdotool, 120 ms apart, and returns false when xdotool
    // does not exit with 0.
    return QProcess::execute("xdotool", QStringList{"key", "--delay", "120"} + keys) == 0;
}

} // namespace

class TestPageMacros : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void recordedMacroReadsBackAsRecorded()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(retype("#macro-name", "Combo"));

        QVERIFY(page.click("#macro-record"));
        QVERIFY(page.waitFor("document.querySelector('#macro-recording')"));
        QVERIFY(typeOnDisplay({"a", "b"}));
        // Typing a and b gives seven steps: four key events with a delay between each neighbouring
        // pair.
        QVERIFY2(page.waitFor("document.querySelectorAll('#macro-steps li').length === 7", 5000), qPrintable(page.lastError()));
        QVERIFY(page.click("#macro-stop"));
        QVERIFY(page.waitFor("!document.querySelector('#macro-recording')"));
        QVERIFY(text("#macro-steps").contains("press") && text("#macro-steps").contains("release"));
        // 32 bytes is the four-byte header plus seven four-byte steps, and 8 160 of 8 192 is the
        // memory that remains once they are stored.
        QVERIFY(text("#macro-memory").contains(QStringLiteral("This macro: 32\u00a0bytes")));
        QVERIFY(text("#macro-memory").contains(QStringLiteral("8\u00a0160 of 8\u00a0192\u00a0bytes")));
        QVERIFY(!session->screenshot("macros-1024x700").isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(macroElement(session->documentOnDisk()).contains("name=\"Combo\""), 5000);
        const QByteArray recorded = macroElement(session->documentOnDisk());
        QCOMPARE(recorded.count("<step "), 7);
        QVERIFY(recorded.contains("<step type=\"down\" code=\"30\" ext=\"false\" />")); // a
        QVERIFY(recorded.contains("<step type=\"up\" code=\"48\" ext=\"false\" />"));   // b

        QVERIFY(page.click("#macro-write"));
        QVERIFY2(page.waitFor("document.querySelector('#macro-verify')?.textContent.includes('checked')", 5000),
                 qPrintable(page.lastError()));
        // The macro memory at 0x1000 must hold exactly the bytes built from the saved steps.
        QCOMPARE(session->simMemory(0x1000, 32), expectedBytes(recorded));
        // 0x00,0x10 is the address 0x1000 written low byte first, and 0x20 is the length 32; after
        // the edit the length byte becomes 0x1c, which is 28.
        QCOMPARE(session->simProperty(4, 4), QStringLiteral("0x00,0x10,0x20,0x00"));

        // Edited: the delay between the two keys removed, the others fixed at 40 ms.
        QVERIFY(page.click("#macro-steps li[data-index='3'] .danger"));
        QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 6"));
        QVERIFY(page.click("#macro-delays-fixed"));
        QVERIFY(retype("#macro-fixed-delay", "40"));
        // Six steps after the delete make 4 + 6 × 4 = 28 bytes.
        QVERIFY(page.waitFor("document.querySelector('#macro-memory').textContent.includes('This macro: 28\\u00a0bytes')"));
        QVERIFY(page.click("#macro-write"));
        QVERIFY(page.waitFor("document.querySelector('#macro-verify')?.textContent.includes('28\\u00a0bytes')", 5000));
        QTRY_VERIFY_WITH_TIMEOUT(macroElement(session->documentOnDisk()).contains("delays=\"fixed\" fixedDelay=\"40\""), 5000);
        const QByteArray edited = macroElement(session->documentOnDisk());
        QCOMPARE(edited.count("<step "), 6);
        // The same 32 bytes are read, so the four bytes past the shorter macro must read as zeros.
        QCOMPARE(session->simMemory(0x1000, 32), expectedBytes(edited, 40) + QStringLiteral(",0x00,0x00,0x00,0x00"));
        QCOMPARE(session->simProperty(4, 4), QStringLiteral("0x00,0x10,0x1c,0x00"));

        // Assigned to F1 (the second key of the list).
        QVERIFY(page.focus("#macro-assign"));
        QVERIFY(session->pressKeys({"Down", "Down", "Return"}));
        // The assigned key's code leads the entry, as 0x3a did for the Caps Lock remap.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(3, 4), QStringLiteral("0x3b,0x00,0x02,0x01"), 5000);
    }

    void recordsWhileTheWindowIsHidden()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-record"));
        QVERIFY(page.waitFor("document.querySelector('#macro-recording')"));
        // Closing hides the window but leaves the program running, since the page is still read
        // below.
        QVERIFY(x11windows::requestClose(session->windowId()));
        QTRY_VERIFY_WITH_TIMEOUT(!session->windowViewable(), 5000);
        // One key typed while the window is hidden gives three steps: a press, a delay and a
        // release.
        QVERIFY(typeOnDisplay({"Return"}));
        QVERIFY2(page.waitFor("document.querySelectorAll('#macro-steps li').length === 3", 5000), qPrintable(page.lastError()));
        QVERIFY(page.evaluate("document.querySelector('#macro-steps').textContent").toString().contains("Enter"));
    }
};

ZQA_TEST_CLASS(TestPageMacros)
#include "testpagemacros.moc"
