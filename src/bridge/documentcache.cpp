#include "documentcache.h"

#include "log/cef_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

bool DocumentCache::open(const QString& path)
{
    if (documentCache.contains(path))
        return true;
    QString text;
    if (!readDocument(path, &text))
        return false;
    documentCache.insert(path, text);
    return true;
}

void DocumentCache::store(const QString& path, const QString& text)
{
    documentCache.insert(path, text);
    if (!modifiedDocuments.contains(path))
        modifiedDocuments.append(path);
}

bool DocumentCache::flushDocuments()
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (documentCache.isEmpty())
        return true;
    for (const QString& path : qAsConst(modifiedDocuments)) {
        if (!writeDocument(path, documentCache.value(path))) {
            CEF_LOG_INFO(QStringLiteral("flushDocuments stopped: cannot write %1").arg(path));
            return false;
        }
    }
    modifiedDocuments.clear();
    return true;
}

bool DocumentCache::readDocument(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    *text = in.readAll();
    return true;
}

bool DocumentCache::writeDocument(const QString& path, const QString& text)
{
    // The old document stays in place until the new one is complete on disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(false);
    out << text;
    out.flush();
    // Without commit the temporary file is discarded.
    return out.status() == QTextStream::Ok && file.commit();
}
