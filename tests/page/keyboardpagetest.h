#pragma once
// A page test whose every function starts once the page lists the simulated keyboard.

#include "pagetest.h"

class KeyboardPageTest : public PageTest {
    Q_OBJECT
protected slots:
    void init();
};
