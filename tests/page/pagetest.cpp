/*
 * Gives every test function a new PageSession, prepared and started in init() and destroyed in
 * cleanup(). The helpers act on the page the way a user would: through DevTools, or through the X
 * server with xdotool.
 */
#include "pagetest.h"

#include <QJsonObject>
#include <QProcess>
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
    // Optional chaining makes a selector that matches nothing give an empty string instead of an
    // error.
    return page().evaluate(QStringLiteral("document.querySelector('%1')?.textContent ?? ''").arg(selector)).toString();
}

bool PageTest::retype(const QString& selector, const QString& value)
{
    return page().click(selector) && session->pressKeys({"ctrl+a"}) && page().insertText(value)
        && session->pressKeys({"Tab"});
}

bool PageTest::clickOnScreen(const QString& selector)
{
    const QJsonObject box = page().evaluate(QStringLiteral(
        "(() => { const r = document.querySelector('%1')?.getBoundingClientRect(); if (!r) return null;"
        " return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()").arg(selector)).toObject();
    const QRect window = session->windowGeometry();
    // The click lands at the window's origin plus the element's centre in page coordinates: a
    // window at (100, 50) and a centre at (40, 20) click at (140, 70). Fails when the element is
    // missing or the window has no geometry.
    return !box.isEmpty() && window.isValid()
        && QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(window.x() + box.value("x").toInt()),
                                         QString::number(window.y() + box.value("y").toInt()), "click", "1"}) == 0;
}
