#include "platform/textfile.h"

#include "platform/durablefile.h"

#include <QFile>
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
    return writeUtf8TextFileAtomically(path, text.toUtf8());
}

bool writeUtf8TextFileAtomically(const QString& path, const QByteArray& utf8)
{
    // Line feeds are the platform's line ends here; a platform with others converts them in
    // its own replaceFile.
    return replaceFile(path, utf8).ok();
}

} // namespace platform
