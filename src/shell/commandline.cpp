/*
 * Turns the arguments after the program path into one CommandLine request and serializes it as
 * JSON for the running copy. isRequest first decides whether the line is a request at all. parse
 * then walks the arguments once, letting the first of --help, --status, --mode, --export or
 * --import claim the single kind, and turns a trailing -- COMMAND into a held mode. A broken rule
 * yields an Invalid line carrying one sentence for the person.
 */
#include "shell/commandline.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QStringList& requestOptions()
{
    // Only these make a line a request; anything else, such as -autostart, lets the program start
    // normally.
    static const QStringList options = {"--mode", "--status", "--export", "--import", "--help", "-h"};
    return options;
}

CommandLine invalid(const QString& error)
{
    CommandLine line;
    line.kind = CommandLine::Invalid;
    line.error = error;
    return line;
}

// "--mode N", "--mode=N"; its value, or nothing when the option does not take one here.
bool takeValue(const QStringList& arguments, int& i, const QString& option, QString& value)
{
    // Example: "--mode=3" gives "3" without moving i; "--mode 3" gives "3" and advances i past it;
    // "--mode" last or before "--" gives an empty value and leaves "--" for the caller. The next
    // argument is taken whatever it is, so "--mode --status" gives the value "--status".
    const QString argument = arguments.at(i);
    if (argument.startsWith(option + QLatin1Char('='))) {
        value = argument.mid(option.size() + 1);
        return true;
    }
    if (argument != option)
        return false;
    if (i + 1 >= arguments.size() || arguments.at(i + 1) == QLatin1String("--"))
        return value = QString(), true;
    value = arguments.at(++i);
    return true;
}

} // namespace

bool CommandLine::isRequest(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Arguments after -- belong to the command, so "velk -- tool --status" is not a request.
        if (argument == QLatin1String("--"))
            return false;
        for (const QString& option : requestOptions()) {
            if (argument == option || argument.startsWith(option + QLatin1Char('=')))
                return true;
        }
    }
    return false;
}

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (!isRequest(arguments))
        return CommandLine();
    // Refuses --help with anything else, whatever the order; skipped when -- is present, since a
    // --help after -- belongs to the command.
    if (arguments.size() > 1 &&
        (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) &&
        arguments.indexOf(QStringLiteral("--")) < 0)
        return invalid(QStringLiteral("--help takes no other option"));
    CommandLine line;
    // The first request option claims the kind; a second one makes setKind fail and the line
    // Invalid.
    const auto setKind = [&line](Kind kind) {
        if (line.kind != None)
            return false;
        line.kind = kind;
        return true;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        QString value;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            if (!setKind(Help))
                return invalid(QStringLiteral("--help takes no other option"));
        } else if (argument == QLatin1String("--status")) {
            if (!setKind(Status))
                return invalid(QStringLiteral("only one of --mode, --status, --export, --import at a time"));
        } else if (takeValue(arguments, i, QStringLiteral("--mode"), value)) {
            bool ok = false;
            const int mode = value.toInt(&ok);
            // The empty check runs first, so "--mode" alone and "--mode=" get the shorter message,
            // while "--mode 0" or "--mode 100" fail the range 1 to kMaxMode.
            if (value.isEmpty())
                return invalid(QStringLiteral("--mode needs a mode number"));
            if (!ok || mode < 1 || mode > kMaxMode)
                return invalid(QStringLiteral("--mode needs a mode number from 1 to %1, not '%2'").arg(kMaxMode).arg(value));
            if (!setKind(SetMode))
                return invalid(QStringLiteral("only one of --mode, --status, --export, --import at a time"));
            line.mode = mode;
        } else if (takeValue(arguments, i, QStringLiteral("--export"), value) ||
                   takeValue(arguments, i, QStringLiteral("--import"), value)) {
            // Both options share this branch; which one matched is read from the argument, which
            // starts with --export for both "--export F" and "--export=F".
            const bool exporting = argument.startsWith(QLatin1String("--export"));
            if (value.isEmpty())
                return invalid(QStringLiteral("%1 needs a file").arg(exporting ? "--export" : "--import"));
            if (!setKind(exporting ? Export : Import))
                return invalid(QStringLiteral("only one of --mode, --status, --export, --import at a time"));
            line.file = value;
        } else if (argument == QLatin1String("--")) {
            // Only a line already set to SetMode may go on to a command; "--status -- x" is
            // refused.
            if (line.kind != SetMode)
                return invalid(QStringLiteral("a command after -- needs --mode N before it"));
            line.command = arguments.mid(i + 1);
            // The command must name a program, so "--mode 2 --" and an empty first word are
            // refused; everything after -- is kept as given and the loop stops.
            if (line.command.isEmpty() || line.command.first().isEmpty())
                return invalid(QStringLiteral("--mode N -- needs a command after --"));
            line.kind = HoldMode;
            break;
        } else {
            return invalid(QStringLiteral("unknown argument '%1' (velk --help lists them)").arg(argument));
        }
    }
    return line;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: velk [OPTION]\n"
        "Asks the running ZQA300 program (started hidden when it is not running):\n"
        "  --mode N               make mode N the active mode and keep it\n"
        "  --mode N -- COMMAND... mode N while COMMAND runs, then back; exits with COMMAND's code\n"
        "                         (Steam launch options: velk --mode 2 -- %command%)\n"
        "  --status               keyboards, active mode and why, as JSON\n"
        "  --export FILE          write the active mode's profile to FILE (.pfd)\n"
        "  --import FILE          read FILE (.pfd) into the active mode's profile\n"
        "  --toggle-popup         open or close the quick settings pop-up (for a desktop shortcut)\n"
        "  --help                 this text\n"
        "Exit codes: 0 done, 1 the program refused or did not answer, 2 wrong arguments;\n"
        "with COMMAND its own code (127: it could not start, 128+N: ended by signal N).\n");
}

QString CommandLine::requestJson(const QString& workingDir) const
{
    // Indexed by Kind, so the order must follow the enum; None and Invalid map to an empty op,
    // which the service's op list does not contain.
    static const char* const ops[] = {"", "help", "mode", "hold", "status", "export", "import", ""};
    QJsonObject request{{QStringLiteral("op"), QString::fromLatin1(ops[kind])}};
    if (kind == SetMode || kind == HoldMode)
        request.insert(QStringLiteral("mode"), QString::number(mode));
    if (kind == HoldMode)
        request.insert(QStringLiteral("label"), QFileInfo(command.first()).fileName());
    if (kind == Export || kind == Import)
        request.insert(QStringLiteral("file"), QDir(workingDir).absoluteFilePath(file));
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}
