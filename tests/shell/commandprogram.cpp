/*
 * Drives the program under test for shell tests. The constructor prepares a temporary home with
 * stub settings tools and a conf.xml, then sets the program's environment. start launches the
 * program and connects a DevTools client to its index page. ask sends requests through the page's
 * cefQuery bridge and waits for their answers. Each stub appends its name and arguments to a calls
 * file in the home, which toolCalls reads and forgetToolCalls deletes. start must run before send,
 * answerOf, ask or waitUntilReady, because they all use the page client it creates.
 */
#include "commandprogram.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

// Installed into whatever page is shown, once per document.
const char* const kHelper = R"(window.zqaAsk || (function () {
  window.zqaAnswerOf = function (id) { return sessionStorage.getItem('zqaAnswer' + id) || ''; };
  window.zqaAsk = function (request) {
    var id = Number(sessionStorage.getItem('zqaNext') || 0) + 1;
    sessionStorage.setItem('zqaNext', id);
    cefQuery({request: request,
              onSuccess: function (text) { sessionStorage.setItem('zqaAnswer' + id, 'success:' + text); },
              onFailure: function (code, text) { sessionStorage.setItem('zqaAnswer' + id, 'failure:' + text); }});
    return id;
  };
  return window.zqaAsk;
})())";

// A second page of the application directory, for loadurl and the history.
const char* const kSecondPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                "<title>second</title></head><body>second</body></html>";

// %1 is replaced by the caller's text inside the client element, so that text must be valid XML
// attributes.
const char* const kConfTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
    <client %1/>
    <conf deviceId="ZQA300" name="ZQA300">
        <info name="产品信息" productType="keyboard" productName="ZQA300" productCN="ZQA300" description="ZQA300 gaming keyboard" device="ZQA300"/>
    </conf>
</root>
)";

// Serialises the text as a one-element JSON array and strips the brackets, leaving a quoted
// JavaScript string literal with quotes, backslashes and newlines escaped.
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
    // The steps are chained with &&, so the first failing step skips the rest and leaves ready_
    // false; the stubs and environment below are set either way.
    ready_ = program_.isReady() && home_.isValid() && QDir().mkpath(stubs)
             && QDir().mkpath(home_.path() + QStringLiteral("/Documents"))
             && QDir().mkpath(configDir())
             && program_.writeFile(QStringLiteral("view/second.html"), kSecondPage)
             && program_.writeFile(QStringLiteral("Resources/profiles/conf.xml"),
                                   QString::fromUtf8(kConfTemplate).arg(clientAttributes).toUtf8());
    // Settings tools keep each value in a file named after its key.
    writeStub(QStringLiteral("gsettings"),
              QStringLiteral("case \"$1\" in get) cat \"$STORE/$3\" 2>/dev/null;; "
                             "set) echo \"$4\" > \"$STORE/$3\";; esac"));
    // The KDE stubs store by key alone: the sixth argument names the file under STORE, and
    // kwriteconfig5 writes the seventh argument as the value.
    writeStub(QStringLiteral("kreadconfig5"), QStringLiteral("cat \"$STORE/$6\" 2>/dev/null"));
    writeStub(QStringLiteral("kwriteconfig5"), QStringLiteral("echo \"$7\" > \"$STORE/$6\""));
    // An empty body means xdg-open only logs its call.
    writeStub(QStringLiteral("xdg-open"), QString());
    program_.setEnvironment(QStringLiteral("HOME"), home_.path());
    program_.setEnvironment(QStringLiteral("XDG_CONFIG_HOME"), configDir());
    // The stub directory comes first, so the stubs shadow any installed tools with the same names.
    program_.setEnvironment(QStringLiteral("PATH"), stubs + QStringLiteral(":/usr/bin:/bin"));
    // STORE is the home directory, so stored values and the calls log both live in the temporary
    // home.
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
    // The call is logged before the body runs, so it is recorded even when the body fails.
    stub.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> \"$STORE/calls\"\n%2\n")
                   .arg(name, body)
                   .toUtf8());
    // Only the owner may run the stub, which is enough for the program started under this user.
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
    page_ = std::make_unique<DevToolsClient>();
    // page_ is replaced on each start. If the page cannot be reached or never becomes ready, the
    // result is nullptr even though the process was started.
    if (!page_->connectToPage(program_.debuggingPort(), QStringLiteral("/view/index.html")))
        return nullptr;
    return waitUntilReady() ? process : nullptr;
}

bool CommandProgram::waitUntilReady(int timeoutMs)
{
    // Waiting for cefQuery as well as the load matters, because kHelper calls it directly.
    return page_->waitFor(QStringLiteral("document.readyState === 'complete' "
                                         "&& typeof cefQuery === 'function'"),
                          timeoutMs);
}

int CommandProgram::send(const QString& request)
{
    // kHelper installs zqaAsk only when it is missing and then calls it, returning the new id.
    // Answers are stored in sessionStorage under zqaAnswer plus the id, prefixed with 'success:'
    // or 'failure:', so answerOf can poll for them later.
    return page_->evaluate(QStringLiteral("(%1)(%2)").arg(QLatin1String(kHelper), jsString(request))).toInt();
}

QString CommandProgram::answerOf(int id)
{
    // Empty until the page's callback has stored an answer for this id.
    return page_->evaluate(QStringLiteral("sessionStorage.getItem('zqaAnswer%1') || ''").arg(id)).toString();
}

QString CommandProgram::ask(const QString& request, int timeoutMs)
{
    const int id = send(request);
    // The marker is answered after the request: mouse settings are written off the GUI thread one
    // at a time, in order, and a wheel setting of 0 is refused there without a tool.
    const int marker = send(QStringLiteral("{\"funcname\":\"modifyMouseScrollLines\",\"linenum\":0}"));
    const bool answered = QTest::qWaitFor(
        [&] { return !answerOf(id).isEmpty() || !answerOf(marker).isEmpty(); }, timeoutMs);
    // The wait ends on either answer, so the request's own answer is checked first below.
    if (!answered)
        return QStringLiteral("no answer to the marker either");
    const QString answer = answerOf(id);
    if (!answer.isEmpty())
        return answer;
    // At this point the marker has answered but the request has not, and the ordering above means
    // the request got no answer: it is reported as 'none'.
    return answerOf(marker).isEmpty() ? QStringLiteral("no answer to the marker either")
                                      : QStringLiteral("none");
}

QStringList CommandProgram::toolCalls() const
{
    QFile file(home_.path() + QStringLiteral("/calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each line is a stub name followed by its arguments, in call order.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void CommandProgram::forgetToolCalls() const
{
    // Deleting the log means later toolCalls results show only calls made after this point.
    QFile::remove(home_.path() + QStringLiteral("/calls"));
}
