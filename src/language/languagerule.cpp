/*
 * Turns a language setting into a text module by an exact lookup in a fixed table, with English
 * for any code not in it; modules() lists the table's distinct targets.
 */
#include "language/languagerule.h"

#include <QHash>

namespace {

const QString kEnglish = QStringLiteral("en");

const QHash<QString, QString>& modulesByCode()
{
    // The table is built once, on first use. zh-HK is the one key whose module differs from the
    // key itself.
    static const QHash<QString, QString> table = {
        {QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("zh"), QStringLiteral("zh")},
        {QStringLiteral("zh-TW"), QStringLiteral("zh-TW")},
        {QStringLiteral("zh-HK"), QStringLiteral("zh-TW")},
        {QStringLiteral("de-DE"), QStringLiteral("de-DE")},
        {QStringLiteral("ja"), QStringLiteral("ja")},
        {QStringLiteral("ru"), QStringLiteral("ru")},
        {QStringLiteral("ko"), QStringLiteral("ko")},
    };
    return table;
}

} // namespace

QStringList LanguageRule::modules()
{
    return {QStringLiteral("en"),    QStringLiteral("zh"), QStringLiteral("zh-TW"),
            QStringLiteral("de-DE"), QStringLiteral("ja"), QStringLiteral("ru"),
            QStringLiteral("ko")};
}

QString LanguageRule::moduleFor(const QString& setting)
{
    return modulesByCode().value(setting, kEnglish);
}
