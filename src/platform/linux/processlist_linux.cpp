/*
 * Lists running programs by walking a table laid out like /proc and reading each all-digit entry,
 * and gives the keys a program binding can be matched by. An entry that cannot be read is skipped;
 * only a table that cannot be opened makes the whole list fail.
 */
#include "platform/processlist.h"

#include "platform/linux/processentry_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <dirent.h>

namespace platform {

std::optional<QList<RunningProgram>> runningPrograms(const QString& processRoot)
{
    const QString root = processRoot.isEmpty() ? QStringLiteral("/proc") : processRoot;
    DIR* processTable = ::opendir(QFile::encodeName(root).constData());
    if (!processTable)
        return std::nullopt;
    QList<RunningProgram> programs;
    while (const dirent* entry = ::readdir(processTable)) {
        if (!linux_proc::isProcessDirectory(entry->d_name))
            continue;
        std::optional<RunningProgram> program =
            linux_proc::readProcessEntry(root + QLatin1Char('/') + QFile::decodeName(entry->d_name));
        if (!program)
            continue;
        // The id comes from the folder's name, e.g. "1234" gives 1234; isProcessDirectory has
        // already checked it is digits only.
        program->processId = std::strtoll(entry->d_name, nullptr, 10);
        programs.append(std::move(*program));
    }
    ::closedir(processTable);
    return programs;
}

QStringList bindingKeys(const QString& binding)
{
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:\\\\"));
    // The binding itself is always the first key. An absolute path adds its canonical file path
    // when that differs; a Windows program's bare name or drive-letter path adds its lower-case
    // form, e.g. "C:\Games\Run.EXE" adds "c:\games\run.exe".
    QStringList keys{binding};
    if (binding.startsWith(QLatin1Char('/'))) {
        const QFileInfo file(binding);
        const QString canonical = file.isFile() ? file.canonicalFilePath() : QString();
        if (!canonical.isEmpty() && canonical != binding)
            keys.append(canonical);
        return keys;
    }
    const bool bareName = !binding.contains(QLatin1Char('/')) && !binding.contains(QLatin1Char('\\'));
    const bool windowsProgram = binding.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    if (windowsProgram && (bareName || windowsPath.match(binding).hasMatch()) &&
        binding.toLower() != binding)
        keys.append(binding.toLower());
    return keys;
}

} // namespace platform
