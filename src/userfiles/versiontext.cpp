/*
 * Parses dot-separated version numbers into Numbers, compares them with missing parts read as
 * zero, and judges an offered version against an installed one. Each refusal fills the optional
 * reason and yields no result.
 */
#include "userfiles/versiontext.h"

#include <QStringList>

namespace {

// Nine digits always fit a quint32; longer numbers are no version anyone ships.
constexpr int maxDigits = 9;
// A text with more than eight dot-separated parts is refused before any part is parsed.
constexpr int maxParts = 8;

bool refuse(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool parsePart(const QString& part, quint32* value, QString* reason)
{
    if (part.isEmpty())
        return refuse(reason, QStringLiteral("an empty number"));
    if (part.size() > maxDigits)
        return refuse(reason, QStringLiteral("a number longer than %1 digits").arg(maxDigits));
    quint32 number = 0;
    for (const QChar c : part) {
        // Only ASCII digits count. Leading zeros are allowed, so "007" reads 7, while signs or
        // spaces are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return refuse(reason, QStringLiteral("'%1' is not a number").arg(part));
        number = number * 10 + quint32(c.unicode() - '0');
    }
    *value = number;
    return true;
}

} // namespace

std::optional<VersionText::Numbers> VersionText::parse(const QString& text, QString* reason)
{
    if (text.isEmpty()) {
        refuse(reason, QStringLiteral("no version"));
        return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > maxParts) {
        refuse(reason, QStringLiteral("more than %1 numbers").arg(maxParts));
        return std::nullopt;
    }
    Numbers numbers;
    for (const QString& part : parts) {
        quint32 value = 0;
        QString why;
        if (!parsePart(part, &value, &why)) {
            refuse(reason, QStringLiteral("'%1' is not dot-separated numbers: %2").arg(text, why));
            return std::nullopt;
        }
        numbers.append(value);
    }
    while (!numbers.isEmpty() && numbers.last() == 0)
        numbers.removeLast();
    return numbers;
}

int VersionText::compare(const Numbers& a, const Numbers& b)
{
    const int count = qMax(a.size(), b.size());
    for (int i = 0; i < count; ++i) {
        // Missing parts read as 0, so [1, 2] against [1, 10] compares 2 with 10 and gives -1.
        const quint32 left = i < a.size() ? a.at(i) : 0;
        const quint32 right = i < b.size() ? b.at(i) : 0;
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

VersionText::Judgement VersionText::judge(const QString& offered, const QString& installed)
{
    Judgement judgement;
    const std::optional<Numbers> theirs = parse(offered, &judgement.reason);
    if (!theirs) {
        judgement.verdict = Verdict::OfferedInvalid;
        return judgement;
    }
    const std::optional<Numbers> mine = parse(installed, &judgement.reason);
    if (!mine) {
        judgement.verdict = Verdict::InstalledInvalid;
        return judgement;
    }
    // parse fills reason only on refusal, and the clear keeps a successful judgement free of text.
    // Only a strictly older offer is refused: "1.2" against "1.2.0" stays Accepted.
    judgement.reason.clear();
    if (compare(*theirs, *mine) < 0)
        judgement.verdict = Verdict::Older;
    return judgement;
}
