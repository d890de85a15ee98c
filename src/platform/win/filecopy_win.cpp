/*
 * Wraps the Windows replacing copy for Qt paths, converting separators and folding its outcome
 * into three results: copied, access denied, or any other failure.
 */
#include "platform/filecopy.h"

#include "platform/win/replacingfilecopy.h"

#include <QDir>

namespace platform {

CopyResult copyFileReplacing(const QString& source, const QString& target)
{
    const win::ReplaceOutcome outcome =
        win::copyFileReplacing(QDir::toNativeSeparators(source).toStdWString(),
                               QDir::toNativeSeparators(target).toStdWString());
    if (outcome.copied)
        return CopyResult::Copied;
    return win::isAccessDenied(outcome.error) ? CopyResult::AccessDenied : CopyResult::Failed;
}

} // namespace platform
