#pragma once
// The web engine reports only that a load failed. This finds out why, the way the runtime
// would name it: a missing local file, an unknown host, a refused connection, a time-out,
// otherwise a plain failure.

#include <QObject>
#include <QUrl>
#include <functional>

class LoadErrorClassifier : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(int errorCode, const QString& errorText)>;

    // Classifies the failed load of url and calls done once, on this thread; deletes itself.
    static void classify(const QUrl& url, Done done, int connectTimeoutMs = 5000);

    // "ERR_FILE_NOT_FOUND" and so on, for the codes this layer reports.
    static QString errorName(int errorCode);

private:
    LoadErrorClassifier(const QUrl& url, Done done, int connectTimeoutMs);
    void start();
    void probeHost();
    void probeConnection();
    void finish(int errorCode);

    QUrl url_;
    Done done_;
    int connectTimeoutMs_;
};
