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

bool isPageBelow(const QString& url, const QString& viewFolder)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile() || !parsed.host().isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(viewFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(parsed.toLocalFile());
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace ownpage
