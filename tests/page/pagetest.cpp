#include "pagetest.h"

#include <QtTest>

void PageTest::init()
{
    session = std::make_unique<PageSession>();
    QVERIFY2(session->prepare(), qPrintable(session->error()));
    QVERIFY2(session->start(), qPrintable(session->error()));
}

void PageTest::cleanup()
{
    session.reset();
}

QString PageTest::text(const QString& selector)
{
    return page().evaluate(QStringLiteral("document.querySelector('%1')?.textContent ?? ''").arg(selector)).toString();
}

bool PageTest::retype(const QString& selector, const QString& value)
{
    return page().click(selector) && session->pressKeys({"ctrl+a"}) && page().insertText(value)
        && session->pressKeys({"Tab"});
}
