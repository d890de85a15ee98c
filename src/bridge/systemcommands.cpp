#include "systemcommands.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/pagefiledialog.h"
#include "bridge/pagedocuments.h"
#include "bridge/xml_string_writer.h"
#include "log/cef_log.h"
#include "platform/autostart.h"
#include "platform/desktopprocesses.h"
#include "platform/mousesettings.h"
#include "platform/processlist.h"

#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const char* const kShowConf = "showConf";
const char* const kTestTool = "testTool";

// One request on its way through a command: its members, its answer and the host.
struct SystemRequest {
    const QVariantMap& args;
    const BridgeCallback& callback;
    SystemCommandHost& host;
    const QString& applicationDir;

    QString text(const char* member) const { return args.value(QLatin1String(member)).toString(); }
    int integer(const char* member) const { return args.value(QLatin1String(member)).toInt(); }

    void succeed(const QString& answer) const { bridge::answerSuccess(callback, answer); }
    void fail(const QString& answer) const { bridge::answerFailure(callback, answer); }
    void answer(bool done, const QString& success, const QString& failure) const
    {
        done ? succeed(success) : fail(failure);
    }
};

bool isShortcutSetting(const QString& name)
{
    return name == QLatin1String(kShowConf) || name == QLatin1String(kTestTool);
}

// The mouse settings are written off the GUI thread; the answer follows when the write is done.
void answerSettingsWrite(const SystemRequest& request, std::function<bool()> write,
                         const QString& success, const QString& failure)
{
    const BridgeCallback callback = request.callback;
    request.host.runSettingsWrite(std::move(write), [callback, success, failure](bool done) {
        done ? bridge::answerSuccess(callback, success) : bridge::answerFailure(callback, failure);
    });
}

void modifyMouseSpeed(const SystemRequest& request)
{
    const int speed = request.integer("speednum");
    answerSettingsWrite(request, [speed] { return platform::setMouseSpeed(speed); },
                        QStringLiteral("modifyMouseSpeed success"),
                        QStringLiteral("modifyMouseSpeed failed"));
}

void modifyMouseScrollLines(const SystemRequest& request)
{
    const int lines = request.integer("linenum");
    answerSettingsWrite(request, [lines] { return platform::setWheelScrollLines(lines); },
                        QStringLiteral("modifyMouseScrollLines success"),
                        QStringLiteral("modifyMouseScrollLines failed"));
}

void modifyMouseDoubleClick(const SystemRequest& request)
{
    const int milliseconds = systemcommands::doubleClickTime(request.integer("position"));
    if (milliseconds <= 0)
        return request.fail(QStringLiteral("modifyMouseDoubleClick failed"));
    SystemCommandHost* host = &request.host;
    answerSettingsWrite(request, [host, milliseconds] { return host->applyDoubleClickTime(milliseconds); },
                        QStringLiteral("modifyMouseDoubleClick success"),
                        QStringLiteral("modifyMouseDoubleClick failed"));
}

// What the desktop keeps now, read on the settings thread after the writes queued before it:
// {"speed": 1..20, "scrollLines": n, "doubleClick": slider position 0..11}, each null where no
// store on this desktop holds the setting.
void getMouseSettings(const SystemRequest& request)
{
    auto read = std::make_shared<platform::MouseSettingsState>();
    const BridgeCallback callback = request.callback;
    request.host.runSettingsWrite(
        [read] {
            *read = platform::readMouseSettings();
            return true;
        },
        [read, callback](bool) {
            const auto value = [](const std::optional<int>& setting) {
                return setting ? QJsonValue(*setting) : QJsonValue(QJsonValue::Null);
            };
            std::optional<int> position;
            if (read->doubleClickTime)
                position = systemcommands::doubleClickPosition(*read->doubleClickTime);
            const QJsonObject answer{{"speed", value(read->speed)},
                                     {"scrollLines", value(read->wheelScrollLines)},
                                     {"doubleClick", value(position)}};
            bridge::answerSuccess(callback, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
        });
}

// The page sends the dialog's words in its language with the request (each optional).
PageFileDialog::Texts dialogTexts(const SystemRequest& request)
{
    return {request.text("title"),        request.text("acceptLabel"),   request.text("rejectLabel"),
            request.text("lookInLabel"),  request.text("fileNameLabel"), request.text("fileTypeLabel"),
            request.text("filterName")};
}

// A cancelled dialog leaves the request unanswered.
void answerChosenPath(const SystemRequest& request, const QString& path)
{
    if (!path.isEmpty())
        request.succeed(path);
}

void saveFileDialog(const SystemRequest& request)
{
    PageFileDialog dialog(request.host.dialogParent(), PageFileDialog::Purpose::SaveProfile);
    dialog.useTexts(dialogTexts(request));
    // An optional "fileName" member suggests the name ("ZQA300 Mode 1.pfd").
    dialog.suggestFileName(request.text("fileName"));
    answerChosenPath(request, dialog.choose());
}

void openFileDialog(const SystemRequest& request)
{
    PageFileDialog dialog(request.host.dialogParent(), PageFileDialog::Purpose::OpenProfile);
    dialog.useTexts(dialogTexts(request));
    answerChosenPath(request, dialog.choose());
}

void openFileDialogExe(const SystemRequest& request)
{
    PageFileDialog dialog(request.host.dialogParent(), PageFileDialog::Purpose::OpenProgram);
    dialog.useTexts(dialogTexts(request));
    answerChosenPath(request, QDir::toNativeSeparators(dialog.choose()));
}

// The user's running programs, for binding one to a mode: one entry per program, the ones a user
// meets on the desktop first (those with a window, then those started from the desktop session:
// "desktop" is "window", "session" or ""), each group sorted by name, this program and its helpers
// left out. "binding" is what a binding to it holds, "path" the file the process executes (an
// interpreter or Wine's loader for scripts and Windows programs).
void listRunningPrograms(const SystemRequest& request)
{
    const std::optional<QList<platform::RunningProgram>> programs = platform::runningPrograms();
    if (!programs)
        return request.fail(QStringLiteral("listRunningPrograms failed"));
    const platform::DesktopProcesses desktop = platform::desktopProcesses();
    // This program and its helpers (the browser's processes, the updater, the crash reporter)
    // are never what a user binds a mode to.
    const QString ownFolder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath() + QLatin1Char('/');
    const auto isOwn = [&ownFolder](const platform::RunningProgram& program) {
        return program.executable.startsWith(ownFolder) || program.path.startsWith(ownFolder)
            || program.name == QLatin1String("QtWebEngineProcess");
    };
    // 0: has a window, 1: started from the desktop session, 2: the rest.
    const auto rank = [&desktop](const platform::RunningProgram& program) {
        return desktop.withWindow.contains(program.processId) ? 0 : desktop.inSession.contains(program.processId) ? 1 : 2;
    };
    static const char* const kDesktop[] = {"window", "session", ""};
    QMap<QString, QJsonObject> byBinding;
    QHash<QString, int> rankOf;
    for (const platform::RunningProgram& program : *programs) {
        if (!program.ownedByUser || isOwn(program))
            continue;
        // A program counts where any of its processes is met on the desktop.
        const int programRank = std::min(rank(program), rankOf.value(program.path, 2));
        rankOf.insert(program.path, programRank);
        QJsonObject entry = byBinding.value(program.path, QJsonObject{{"name", program.name},
                                                                      {"path", program.executable},
                                                                      {"binding", program.path}});
        entry.insert("desktop", QLatin1String(kDesktop[programRank]));
        byBinding.insert(program.path, entry);
    }
    QList<QJsonObject> entries = byBinding.values();
    std::stable_sort(entries.begin(), entries.end(), [&rankOf](const QJsonObject& a, const QJsonObject& b) {
        const int rankA = rankOf.value(a.value("binding").toString());
        const int rankB = rankOf.value(b.value("binding").toString());
        if (rankA != rankB)
            return rankA < rankB;
        return a.value("name").toString().compare(b.value("name").toString(), Qt::CaseInsensitive) < 0;
    });
    QJsonArray list;
    for (const QJsonObject& entry : entries)
        list.append(entry);
    request.succeed(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// What a binding typed by the user names, before it is bound: "program" (a file the user may
// run), "missing" (nothing there), "notProgram" (a folder, or a file that cannot be run), "name"
// (no folder: it matches a running program by its file name) or "windows" (a Windows path, found
// only while the program runs under Wine).
void checkProgramPath(const SystemRequest& request)
{
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:\\\\"));
    const QString path = request.text("path").trimmed();
    if (windowsPath.match(path).hasMatch())
        return request.succeed(QStringLiteral("windows"));
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
        return request.succeed(QStringLiteral("name"));
    const QFileInfo info(path);
    if (!info.exists())
        return request.succeed(QStringLiteral("missing"));
    request.succeed(info.isFile() && info.isExecutable() ? QStringLiteral("program")
                                                         : QStringLiteral("notProgram"));
}

// Only web pages and mail are handed to the desktop: another scheme (file:, smb:, a handler some
// program registered) would let the page open local files or start programs. Others are logged
// and ignored; the answer is the same either way.
void openUrl(const SystemRequest& request)
{
    const QUrl url(request.text("url"), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
    else
        CEF_LOG_INFO(QStringLiteral("openUrl: only http, https and mailto are opened; ignored a %1 address")
                         .arg(scheme.isEmpty() ? QStringLiteral("scheme-less") : scheme + QLatin1Char(':')));
    request.succeed(QStringLiteral("open successed"));
}

// Loads a file of the application directory into the page; never answers. A path that leads
// outside the directory is refused.
void loadurl(const SystemRequest& request)
{
    const QString path = QDir::cleanPath(request.applicationDir + request.text("url"));
    if (!PageDocuments::isBelowFolder(path, request.applicationDir)) {
        CEF_LOG_INFO(QStringLiteral("loadurl outside the application directory refused: %1")
                         .arg(request.text("url")));
        return;
    }
    request.host.loadPage(QUrl::fromLocalFile(path));
}

void goback(const SystemRequest& request)
{
    request.host.goBack();
    request.succeed(QStringLiteral("goback"));
}

void goforward(const SystemRequest& request)
{
    request.host.goForward();
    request.succeed(QStringLiteral("goforward"));
}

void getConf(const SystemRequest& request)
{
    const QMap<QString, QString> values = request.host.confValues();
    if (values.isEmpty())
        return request.fail(QStringLiteral("cant find conf.xml"));
    request.succeed(systemcommands::confAnswer(
        values, request.host.isShortcutRegistered(QLatin1String(kShowConf)),
        request.host.isShortcutRegistered(QLatin1String(kTestTool))));
}

// The configuration text with one attribute of the client element changed; nothing when the
// text does not parse. An attribute the element lacks is not added.
std::optional<QString> withClientAttribute(const QString& confText, const QString& name,
                                           const QString& value)
{
    pugi::xml_document document;
    if (!document.load_string(confText.toStdString().c_str()))
        return std::nullopt;
    pugi::xml_attribute attribute =
        document.child("root").child("client").attribute(name.toStdString().c_str());
    if (attribute)
        attribute.set_value(value.toStdString().c_str());
    xml_string_writer writer;
    document.save(writer);
    return writer.text();
}

// Start at logon and the shortcuts change before the setting itself is looked up, so they
// take effect also for a setting the file does not carry.
void setConf(const SystemRequest& request)
{
    const QString key = request.text("confKey");
    const QString value = request.text("confValue");
    if (key == QLatin1String("autoStart") && !platform::setAutoStart(value == QLatin1String("true")))
        CEF_LOG_INFO(QStringLiteral("start at logon could not be changed"));
    if (isShortcutSetting(key))
        request.host.registerShortcut(key, value);
    if (!request.host.setConfValue(key, value))
        return request.fail(QStringLiteral("can't find conf name"));
    const std::optional<QString> text = withClientAttribute(request.host.confText(), key, value);
    if (!text) {
        CEF_LOG_INFO(QStringLiteral("setConf: the client configuration does not parse"));
        return;
    }
    if (!request.host.replaceConfText(*text)) {
        // The setting holds for this run, but the file is as it was: the page says so.
        request.fail(QStringLiteral("modify conf failed!"));
        return;
    }
    if (isShortcutSetting(key))
        return request.succeed(QString(QChar(request.host.isShortcutRegistered(key) ? 1 : 0)));
    request.succeed(QStringLiteral("modify conf sucess"));
}

void closeApp(const SystemRequest& request)
{
    const QMap<QString, QString> values = request.host.confValues();
    if (values.contains(QStringLiteral("closeFunc"))) {
        if (values.value(QStringLiteral("closeFunc")) == QLatin1String("closeapp"))
            request.host.quitProgram();
        else
            request.host.hideWindow();
    }
    request.succeed(QStringLiteral("modify conf sucess"));
}

// Answered before the check runs: its result comes to the user, not to the page.
void checkUpdate(const SystemRequest& request)
{
    request.succeed(QStringLiteral("checkUpdate success"));
    request.host.checkUpdate();
}

void confChanged(const SystemRequest& request)
{
    if (request.host.restartMonitor())
        request.succeed(QStringLiteral("confChanged"));
}

using SystemCommand = void (*)(const SystemRequest&);

struct SystemCommandEntry {
    const char* name;
    QStringList required;
    SystemCommand run;
};

QVector<SystemCommandEntry> systemCommandTable()
{
    return {
        {"modifyMouseSpeed", {"speednum"}, modifyMouseSpeed},
        {"modifyMouseScrollLines", {"linenum"}, modifyMouseScrollLines},
        {"modifyMouseDoubleClick", {"position"}, modifyMouseDoubleClick},
        {"getMouseSettings", {}, getMouseSettings},
        {"saveFileDialog", {}, saveFileDialog},
        {"openFileDialog", {}, openFileDialog},
        {"openFileDialogExe", {}, openFileDialogExe},
        {"openUrl", {"url"}, openUrl},
        {"loadurl", {"url"}, loadurl},
        {"goback", {}, goback},
        {"goforward", {}, goforward},
        {"getConf", {}, getConf},
        {"setConf", {"confKey", "confValue"}, setConf},
        {"closeApp", {}, closeApp},
        {"checkUpdate", {}, checkUpdate},
        {"confChanged", {}, confChanged},
        {"listRunningPrograms", {}, listRunningPrograms},
        {"checkProgramPath", {"path"}, checkProgramPath},
    };
}

} // namespace

namespace systemcommands {

int doubleClickPosition(int milliseconds)
{
    return qBound(0, qRound((970 - milliseconds) / 70.0), 11);
}

int doubleClickTime(int position)
{
    // Twelve steps of 70 ms from the slowest, 970 ms.
    if (position < 0 || position > 11)
        return 0;
    return 970 - 70 * position;
}

QString confAnswer(const QMap<QString, QString>& values, bool showConfRegistered,
                   bool testToolRegistered)
{
    QJsonObject settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QString value = it.value();
        // The registration result follows as one character of code 1 or 0.
        if (it.key() == QLatin1String(kShowConf)) {
            value += QLatin1Char(',');
            value += QChar(showConfRegistered ? 1 : 0);
        } else if (it.key() == QLatin1String(kTestTool)) {
            value += QLatin1Char(',');
            value += QChar(testToolRegistered ? 1 : 0);
        }
        settings.insert(it.key(), value);
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray{settings}).toJson(QJsonDocument::Compact));
}

} // namespace systemcommands

void registerSystemCommands(BridgeDispatcher& dispatcher, SystemCommandHost& host,
                            const QString& applicationDir)
{
    SystemCommandHost* commandHost = &host;
    for (const SystemCommandEntry& command : systemCommandTable()) {
        const SystemCommand run = command.run;
        dispatcher.add(QLatin1String(command.name), command.required,
                       [commandHost, applicationDir, run](const QString&, const QVariantMap& args,
                                                          BridgeCallback callback) {
                           run(SystemRequest{args, callback, *commandHost, applicationDir});
                       });
    }
}
