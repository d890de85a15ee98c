#include "ownpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ownpage {

QString defaultViewFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/view");
}

namespace {

bool isBelow(const QString& url, const QString& viewFolder)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile() || !parsed.host().isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(viewFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(parsed.toLocalFile());
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool isPageBelow(const QString& url, const QString& viewFolder)
{
    // Every page query and every event asks again for the same page; parsing its URL each time
    // was a fifth of the GUI thread's work per query. A relative folder depends on the current
    // directory and is not remembered.
    struct Answer {
        QString url;
        QString viewFolder;
        bool below = false;
    };
    thread_local Answer last;
    if (!QDir::isAbsolutePath(viewFolder))
        return isBelow(url, viewFolder);
    if (last.url != url || last.viewFolder != viewFolder)
        last = Answer{url, viewFolder, isBelow(url, viewFolder)};
    return last.below;
}

} // namespace ownpage
