#pragma once
// The rule that turns the client's "language" setting into one of the seven text modules the
// program speaks: the page (view/js/i18n.js) and the native side choose by the same rule. The
// known codes are compared exactly as they are written; "zh-HK" reads the Traditional Chinese
// texts of "zh-TW"; every other value, the empty one included, reads English.

#include <QString>
#include <QStringList>

class LanguageRule {
public:
    // "en", "zh", "zh-TW", "de-DE", "ja", "ru", "ko": English first.
    static QStringList modules();
    static QString moduleFor(const QString& setting);
};
