#include "platform/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

std::optional<QString> readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readAll();
}

bool writeTextFileAtomically(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(false);
    out << text;
    out.flush();
    // Without commit the temporary file is discarded and the target stays as it was.
    return out.status() == QTextStream::Ok && file.commit();
}

} // namespace platform
