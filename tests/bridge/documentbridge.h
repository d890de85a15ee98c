#pragma once
// The document commands and the history commands on a dispatcher of their own, over an application directory in a
// temporary folder that holds copies of the fixture documents. "outside.xml" lies beside that
// directory, readable but not below it. The double-click time is recorded, not set.

#include "bridge/bridgedispatcher.h"
#include "documents/documentcache.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

class DocumentBridge {
public:
    DocumentBridge();

    bool isValid() const { return valid_; }
    // The temporary folder that holds the application directory.
    QString root() const { return root_.path() + QLatin1Char('/'); }
    // The application directory, ending with "/".
    QString appDir() const { return root() + QStringLiteral("app/"); }
    // The cache key (and file) of a page path.
    QString path(const QString& pagePath) const { return appDir() + pagePath; }

    // Sends a request text and tells what came back: "none", "ok:<text>" or "failed:<text>"
    // ("failed(<code>):" for a code other than 0, "twice" for more than one answer).
    QString request(const QString& json);

    static QByteArray readFile(const QString& path);
    static bool writeFile(const QString& path, const QByteArray& bytes);

    DocumentCache cache;
    QList<int> doubleClickTimes;

private:
    QTemporaryDir root_;
    BridgeDispatcher dispatcher_;
    bool valid_ = false;
};
