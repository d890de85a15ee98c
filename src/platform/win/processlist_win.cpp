#include "platform/processlist.h"

#include "platform/win/processimages.h"

namespace platform {

std::optional<QSet<QString>> runningProgramPaths()
{
    const std::optional<std::set<std::wstring>> images = win::runningImagePaths();
    if (!images)
        return std::nullopt;
    QSet<QString> paths;
    paths.reserve(int(images->size()));
    for (const std::wstring& image : *images)
        paths.insert(QString::fromStdWString(image));
    return paths;
}

} // namespace platform
