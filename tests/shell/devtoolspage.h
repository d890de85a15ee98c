#pragma once
// One page of a running program, driven over Qt WebEngine's remote debugging on loopback:
// scripts evaluated in the page with their results returned by value.

#include <QJsonValue>
#include <QString>
#include <QWebSocket>

class DevToolsPage {
public:
    // The first page on the debugging port whose file URL is pagePath.
    DevToolsPage(int port, const QString& pagePath);

    // Connects once the page is listed; false when it did not show up within timeoutMs.
    bool connect(int timeoutMs = 30000);
    // The script's value; undefined when it threw or no result came within timeoutMs.
    QJsonValue evaluate(const QString& script, int timeoutMs = 5000);

private:
    QString findTarget();

    int port_;
    QString pagePath_;
    QWebSocket socket_;
    int nextId_ = 0;
};
