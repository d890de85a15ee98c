#include "pagetexts.h"

#include <QFile>
#include <QRegularExpression>

// One "'key': 'text'," a line.
QJsonObject pageTexts(const QString& file)
{
    QFile source(QStringLiteral(ZQA_SOURCE_DIR "/view/js/texts/") + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    // Keys are word characters and dots. A value is any run of characters other than a quote or a
    // backslash, or a backslash with the character after it. A line of any other shape is skipped.
    static const QRegularExpression entry(QStringLiteral("^\\s*'([\\w.]+)':\\s*'((?:[^'\\\\]|\\\\.)*)',\\s*$"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})|\\\\(.)"));
    QJsonObject texts;
    const QString text = QString::fromUtf8(source.readAll());
    for (auto match = entry.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QString value = m.captured(2);
        QString plain;
        int at = 0;
        for (auto e = escape.globalMatch(value); e.hasNext();) {
            const QRegularExpressionMatch em = e.next();
            plain += value.mid(at, em.capturedStart() - at);
            plain += em.captured(1).isEmpty() ? em.captured(2) : QString(QChar(em.captured(1).toUShort(nullptr, 16)));
            at = em.capturedEnd();
        }
        texts.insert(m.captured(1), plain + value.mid(at));
    }
    return texts;
}

