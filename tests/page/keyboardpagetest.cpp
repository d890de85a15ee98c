/*
 * Lets the page list the simulated keyboard before each test runs.
 */
#include "keyboardpagetest.h"

#include <QtTest>

void KeyboardPageTest::init()
{
    PageTest::init();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(page().waitFor("document.querySelector('#device-list')"));
}
