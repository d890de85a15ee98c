#pragma once
// The program with its real page, into which the test puts a small helper over remote
// debugging that sends any request through the page's query channel and keeps the answers in
// the page's session (so they outlive a navigation). The program gets a home, an XDG
// configuration folder and stand-ins for the desktop's settings tools and for xdg-open of its
// own; the stand-ins note each start in a file.

#include "devtoolsclient.h"
#include "programfixture.h"

#include <QTemporaryDir>
#include <memory>

class QProcess;

class CommandProgram {
public:
    // clientAttributes replace the attributes of the configuration's client element.
    explicit CommandProgram(const QString& clientAttributes);

    bool isReady() const { return ready_; }
    ProgramFixture& program() { return program_; }
    QString homeDir() const { return home_.path(); }
    QString configDir() const { return home_.path() + QStringLiteral("/config"); }
    QString confPath() const;
    QByteArray confBytes() const;

    // Starts the program and waits until its page can be driven.
    QProcess* start(const QStringList& arguments = {});

    // Sends the request and waits for its answer: "success:TEXT", "failure:TEXT", or "none"
    // when a request sent after it was answered first (requests are handled in order).
    QString ask(const QString& request, int timeoutMs = 15000);
    // Sends without waiting; the id for answerOf.
    int send(const QString& request);
    // The answer so far, or an empty text.
    QString answerOf(int id);
    QJsonValue evaluate(const QString& script) { return page_->evaluate(script); }
    // Waits until the page, after a navigation, can take requests again.
    bool waitUntilReady(int timeoutMs = 30000);

    // What the stand-ins were started with, one line each: "NAME ARGUMENTS".
    QStringList toolCalls() const;
    void forgetToolCalls() const;

private:
    void writeStub(const QString& name, const QString& body) const;

    ProgramFixture program_;
    QTemporaryDir home_;
    std::unique_ptr<DevToolsClient> page_;
    bool ready_ = false;
};
