/*
 * Implements setAutoStart on Linux with an XDG desktop entry. filePath locates the file, and
 * execLine quotes the executable path in two passes: shell-style escapes inside double quotes,
 * then the entry format's string escapes. text puts that line into the entry, which setAutoStart
 * writes atomically, or removes to disable.
 */
#include "platform/autostart.h"

#include "platform/executablename.h"
#include "platform/linux/autostartentry_linux.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace autostartentry {

QString filePath()
{
    // GenericConfigLocation is $XDG_CONFIG_HOME, or ~/.config without it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/varodin.desktop");
}

QString execLine(const QString& executablePath)
{
    // Inside double quotes the characters " ` $ and \ take a backslash; the string rules of
    // the format then double every backslash and spell the control characters; a literal "%"
    // is "%%" everywhere in Exec.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString line;
    const QString whole = QStringLiteral("\"") + quoted + QStringLiteral("\"");
    // Second pass: a backslash in the path becomes two after the first pass and four here, and
    // "x%y" becomes "x%%y".
    for (const QChar c : whole) {
        if (c == QLatin1Char('\\'))
            line += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            line += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            line += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            line += QLatin1String("\\t");
        else if (c == QLatin1Char('%'))
            line += QLatin1String("%%");
        else
            line += c;
    }
    return line + QLatin1String(" -autostart");
}

QString text(const QString& executablePath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=ZQA300 gaming keyboard\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execLine(executablePath));
}

} // namespace autostartentry

bool setAutoStart(bool enable)
{
    const QString path = autostartentry::filePath();
    // Disabling counts as done when the file is already absent.
    if (!enable)
        return !QFileInfo::exists(path) || QFile::remove(path);
    const QString executable = QCoreApplication::applicationDirPath() + QLatin1Char('/')
                               + executableFileName(QStringLiteral("velk"));
    // mkpath creates the autostart folder when it does not exist yet.
    return QDir().mkpath(QFileInfo(path).absolutePath())
           && writeTextFileAtomically(path, autostartentry::text(executable));
}

} // namespace platform
