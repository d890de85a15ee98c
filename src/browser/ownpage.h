#pragma once
// The program's own page: file URLs below view/ of the application directory. Only it may
// query native code or be granted the location.

#include <QString>

namespace ownpage {

bool isOwnPage(const QString& url);
// The folder below which the own page lies; the application directory's view/ by default.
QString viewFolder();
void setViewFolderForTests(const QString& folder);

} // namespace ownpage
