#include "commandprogram.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

const char* const kCommandPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>commands</title></head><body><script>
var heard = [];
function ask(request) {
  // Kept in the session, so that answers and ids outlive a navigation of the page.
  var id = Number(sessionStorage.getItem('next') || 0) + 1;
  sessionStorage.setItem('next', id);
  cefQuery({request: request,
            onSuccess: function (text) { sessionStorage.setItem('answer' + id, 'success:' + text); },
            onFailure: function (code, text) { sessionStorage.setItem('answer' + id, 'failure:' + text); }});
  return id;
}
function answerOf(id) { return sessionStorage.getItem('answer' + id) || ''; }
['onProcessChanged'].forEach(function (name) {
  setMessageCallback(name, function (args) { heard.push([name].concat(args)); return true; });
});
</script></body></html>)";

const char* const kConfTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
    <client %1/>
    <conf deviceId="ZQA300" name="ZQA300">
        <info name="产品信息" productType="keyboard" productName="ZQA300" productCN="ZQA300" description="ZQA300 gaming keyboard" device="ZQA300"/>
    </conf>
</root>
)";

QString jsString(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

CommandProgram::CommandProgram(const QString& clientAttributes)
{
    const QString stubs = home_.path() + QStringLiteral("/bin");
    ready_ = program_.isReady() && home_.isValid() && QDir().mkpath(stubs)
             && QDir().mkpath(home_.path() + QStringLiteral("/Documents"))
             && QDir().mkpath(configDir())
             && program_.writeFile(QStringLiteral("view/index.html"), kCommandPage)
             && program_.writeFile(QStringLiteral("view/second.html"), kCommandPage)
             && program_.writeFile(QStringLiteral("Resources/profiles/conf.xml"),
                                   QString::fromUtf8(kConfTemplate).arg(clientAttributes).toUtf8());
    // Settings tools keep each value in a file named after its key.
    writeStub(QStringLiteral("gsettings"),
              QStringLiteral("case \"$1\" in get) cat \"$STORE/$3\" 2>/dev/null;; "
                             "set) echo \"$4\" > \"$STORE/$3\";; esac"));
    writeStub(QStringLiteral("kreadconfig5"), QStringLiteral("cat \"$STORE/$6\" 2>/dev/null"));
    writeStub(QStringLiteral("kwriteconfig5"), QStringLiteral("echo \"$7\" > \"$STORE/$6\""));
    writeStub(QStringLiteral("xdg-open"), QString());
    program_.setEnvironment(QStringLiteral("HOME"), home_.path());
    program_.setEnvironment(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    program_.setEnvironment(QStringLiteral("PATH"), stubs + QStringLiteral(":/usr/bin:/bin"));
    program_.setEnvironment(QStringLiteral("STORE"), home_.path());
    // Nothing of a desktop session: Qt opens URLs through xdg-open then.
    program_.setEnvironment(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
    program_.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
}

void CommandProgram::writeStub(const QString& name, const QString& body) const
{
    QFile stub(home_.path() + QStringLiteral("/bin/") + name);
    if (!stub.open(QIODevice::WriteOnly))
        return;
    stub.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> \"$STORE/calls\"\n%2\n")
                   .arg(name, body)
                   .toUtf8());
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString CommandProgram::confPath() const
{
    return program_.appDir() + QStringLiteral("/Resources/profiles/conf.xml");
}

QByteArray CommandProgram::confBytes() const
{
    QFile file(confPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcess* CommandProgram::start(const QStringList& arguments)
{
    QProcess* process = program_.start(arguments);
    page_ = std::make_unique<DevToolsPage>(program_.debuggingPort(),
                                           program_.appDir() + QStringLiteral("/view/index.html"));
    if (!page_->connect())
        return nullptr;
    // The page is ready once its functions are there.
    if (!QTest::qWaitFor([&] { return page_->evaluate(QStringLiteral("typeof ask")).toString()
                                      == QLatin1String("function"); },
                         30000))
        return nullptr;
    return process;
}

int CommandProgram::send(const QString& request)
{
    return page_->evaluate(QStringLiteral("ask(%1)").arg(jsString(request))).toInt();
}

QString CommandProgram::answerOf(int id)
{
    return page_->evaluate(QStringLiteral("answerOf(%1)").arg(id)).toString();
}

QString CommandProgram::ask(const QString& request, int timeoutMs)
{
    const int id = send(request);
    const int marker = send(QStringLiteral("{\"funcname\":\"getConf\"}"));
    QString answer;
    QTest::qWaitFor([&] { return !(answer = answerOf(id)).isEmpty() || !answerOf(marker).isEmpty(); },
                    timeoutMs);
    answer = answerOf(id);
    if (!answer.isEmpty())
        return answer;
    return answerOf(marker).isEmpty() ? QStringLiteral("no answer to the marker either")
                                      : QStringLiteral("none");
}

QJsonArray CommandProgram::heard()
{
    return QJsonDocument::fromJson(
               page_->evaluate(QStringLiteral("JSON.stringify(heard)")).toString().toUtf8())
        .array();
}

QStringList CommandProgram::toolCalls() const
{
    QFile file(home_.path() + QStringLiteral("/calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void CommandProgram::forgetToolCalls() const
{
    QFile::remove(home_.path() + QStringLiteral("/calls"));
}
