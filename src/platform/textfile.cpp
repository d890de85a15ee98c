#include "platform/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

namespace {

// Opens a temporary file beside path, lets fill write into it and renames it over path when
// fill succeeded; otherwise the temporary file is discarded and the target stays as it was.
template <typename Fill>
bool writeAtomically(const QString& path, Fill fill)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    return fill(file) && file.commit();
}

} // namespace

std::optional<QString> readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readAll();
}

std::optional<std::string> readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read until the end, whatever size the file claims.
    std::string bytes(std::size_t(qMax<qint64>(file.size(), 0)) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 read = file.read(&bytes[length], qint64(bytes.size() - length));
        if (read <= 0)
            break;
        length += std::size_t(read);
    }
    bytes.resize(length);
    return bytes;
}

bool writeTextFileAtomically(const QString& path, const QString& text)
{
    return writeAtomically(path, [&text](QSaveFile& file) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out.setGenerateByteOrderMark(false);
        out << text;
        out.flush();
        return out.status() == QTextStream::Ok;
    });
}

bool writeUtf8TextFileAtomically(const QString& path, const QByteArray& utf8)
{
    // Text mode turns line feeds into the platform's line ends, as the text stream does.
    return writeAtomically(path,
                           [&utf8](QSaveFile& file) { return file.write(utf8) == utf8.size(); });
}

} // namespace platform
