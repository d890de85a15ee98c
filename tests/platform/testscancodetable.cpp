/*
 * Checks platform::scanCodeForXKeyCode row by row against a table of keys. The mapsKeys rows give
 * an X key code with the scan code and extended flag expected for it, and mapsKeys requires a
 * value with exactly those fields. The rejection rows give key codes that must map to no value at
 * all.
 */
#include "platform/linux/scancodetable_linux.h"
#include "zqa_test.h"

#include <QtTest>

// X key codes of the evdev key map (Linux input code + 8) against the scan code and extended
// flag that a Windows keyboard hook reports for the same key.
class TestScanCodeTable : public QObject {
    Q_OBJECT
private slots:
    void mapsKeys_data();
    void mapsKeys();
    void rejectsKeyCodesWithoutPcKey_data();
    void rejectsKeyCodesWithoutPcKey();
};

void TestScanCodeTable::mapsKeys_data()
{
    QTest::addColumn<unsigned>("xKeyCode");
    QTest::addColumn<unsigned>("scanCode");
    QTest::addColumn<bool>("extended");

    // The X key code is the input code plus 8: Escape has input code 1, so X key code 9.
    QTest::newRow("Escape, the first key") << 9u << 0x01u << false;
    QTest::newRow("A") << 38u << 0x1Eu << false;
    QTest::newRow("Enter") << 36u << 0x1Cu << false;
    // Enter and keypad Enter share scan code 0x1C; only the extended flag tells them apart, and
    // the same holds for the right Ctrl.
    QTest::newRow("keypad Enter") << 104u << 0x1Cu << true;
    QTest::newRow("left Ctrl") << 37u << 0x1Du << false;
    QTest::newRow("right Ctrl") << 105u << 0x1Du << true;
    QTest::newRow("right Alt") << 108u << 0x38u << true;
    // Right Shift has its own code 0x36, so unlike right Ctrl and right Alt it needs no extended
    // flag.
    QTest::newRow("right Shift stays unextended") << 62u << 0x36u << false;
    QTest::newRow("keypad 8") << 80u << 0x48u << false;
    // Up and keypad 8 share 0x48 and differ only in the extended flag, as do Delete and keypad
    // period at 0x53.
    QTest::newRow("Up, same code as keypad 8") << 111u << 0x48u << true;
    QTest::newRow("Delete") << 119u << 0x53u << true;
    // Key code 91 is input code 83, that is 0x53.
    QTest::newRow("keypad period, last of the plain block") << 91u << 0x53u << false;
    QTest::newRow("keypad slash") << 106u << 0x35u << true;
    QTest::newRow("keypad asterisk") << 63u << 0x37u << false;
    QTest::newRow("Print Screen") << 107u << 0x37u << true;
    // Num Lock and Pause both map to 0x45, with the extended flag set on Num Lock and clear on
    // Pause.
    QTest::newRow("Num Lock is extended on Windows") << 77u << 0x45u << true;
    QTest::newRow("Pause") << 127u << 0x45u << false;
    QTest::newRow("left Windows") << 133u << 0x5Bu << true;
    QTest::newRow("Menu") << 135u << 0x5Du << true;
    QTest::newRow("F12") << 96u << 0x58u << false;
    QTest::newRow("Volume Up") << 123u << 0x30u << true;
}

void TestScanCodeTable::mapsKeys()
{
    QFETCH(unsigned, xKeyCode);
    QFETCH(unsigned, scanCode);
    QFETCH(bool, extended);

    // An empty optional means the key code has no PC key; a filled one carries the code and the
    // extended flag.
    const std::optional<platform::ScanCode> mapped = platform::scanCodeForXKeyCode(xKeyCode);
    QVERIFY(mapped.has_value());
    QCOMPARE(mapped->code, scanCode);
    QCOMPARE(mapped->extended, extended);
}

void TestScanCodeTable::rejectsKeyCodesWithoutPcKey_data()
{
    QTest::addColumn<unsigned>("xKeyCode");

    // Key code 7 lies below the offset of 8, so there is no input code behind it.
    QTest::newRow("below the X range") << 7u;
    // Key code 8 is input code 0, which names no key.
    QTest::newRow("reserved input code 0") << 8u;
    QTest::newRow("input code 84, unused") << 92u;
    QTest::newRow("last X key code") << 255u;
    // Key codes above 255 are outside the X range and must be rejected rather than looked up.
    QTest::newRow("beyond the X range") << 300u;
}

void TestScanCodeTable::rejectsKeyCodesWithoutPcKey()
{
    QFETCH(unsigned, xKeyCode);

    QVERIFY(!platform::scanCodeForXKeyCode(xKeyCode).has_value());
}

ZQA_TEST_CLASS(TestScanCodeTable)
#include "testscancodetable.moc"
