#pragma once
// The page's texts of one language module (view/js/texts/<file>), read from the source as the
// page bundles them: key to text, escapes decoded.

#include <QJsonObject>
#include <QString>

QJsonObject pageTexts(const QString& file);
