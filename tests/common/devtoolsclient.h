#pragma once
// A small client of Chromium's DevTools protocol, for driving the program's real page through
// Qt WebEngine's remote debugging on loopback (QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:<port>):
// scripts are evaluated in the page, and clicks and typing arrive as real input events.

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QWebSocket>

class DevToolsClient : public QObject {
    Q_OBJECT
public:
    // A free loopback port for QTWEBENGINE_REMOTE_DEBUGGING.
    static int freePort();

    // Connects to the first page whose URL ends with `urlSuffix`; waits up to `timeoutMs`.
    bool connectToPage(int port, const QString& urlSuffix, int timeoutMs = 30000);
    bool isConnected() const;
    void disconnectFromPage();

    // One protocol command; the result object, or an object with "error" on failure/time-out.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, int timeoutMs = 10000);

    // The value of a script expression (promises are awaited); an invalid value when the
    // script threw, with the reason in lastError().
    QJsonValue evaluate(const QString& expression, int timeoutMs = 10000);
    // Polls `expression` until it is truthy.
    bool waitFor(const QString& expression, int timeoutMs = 10000);

    // A left click in the middle of the first element matching `selector` (scrolled into view).
    bool click(const QString& selector);
    bool clickAt(const QPointF& point, int clickCount = 1);
    // Text as typed into the focused element.
    bool insertText(const QString& text);
    // Key presses are not offered: Qt WebEngine 5.15 leaves Input.dispatchKeyEvent unanswered and
    // drops the renderer's input channel, so tests press keys on the X display instead.
    // Moves the keyboard focus to the first element matching `selector`, as tabbing to it would.
    bool focus(const QString& selector);

    QString lastError() const { return error; }

private:
    void onMessage(const QString& message);

    QWebSocket socket;
    int nextId = 1;
    QMap<int, QJsonObject> replies;
    QString error;
};
