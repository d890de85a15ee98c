#include "ownpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
QString& overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

namespace ownpage {

QString viewFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/view");
}

void setViewFolderForTests(const QString& folder)
{
    overriddenFolder() = folder;
}

bool isOwnPage(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile() || !parsed.host().isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(viewFolder()).absoluteFilePath());
    const QString path = QDir::cleanPath(parsed.toLocalFile());
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace ownpage
