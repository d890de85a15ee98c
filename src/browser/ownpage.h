#pragma once
// The program's own page: file URLs below a view folder, by default view/ of the application
// directory. Only it may query native code, hear native events or be granted the location.

#include <QString>

namespace ownpage {

// view/ of the application directory.
QString defaultViewFolder();
// Whether url is a local file URL below viewFolder.
bool isPageBelow(const QString& url, const QString& viewFolder);

} // namespace ownpage
