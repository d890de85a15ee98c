#pragma once
// One run of the real program for the page's end-to-end tests: the program's fixture (a private
// copy of the application directory, started on the test's display with remote debugging on
// loopback) with the simulated keyboard and a home folder of its own, and the page driven through
// the DevTools protocol.

#include "devtoolsclient.h"
#include "programfixture.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PageSession {
public:
    static const QString kKeyboard; // the simulator's default keyboard

    PageSession();
    ~PageSession();

    // Copies the built application directory; false (with the reason in error()) on failure.
    bool prepare();
    // Adds a variable to the program's environment (between prepare() and start()).
    void setEnvironment(const QString& name, const QString& value);
    // Starts the program and connects to its page once the page says it is ready.
    bool start(const QStringList& arguments = {});
    // Ends the program (it has no answerable quit here, so the process is ended) and waits.
    void stop();
    bool restart();

    DevToolsClient& page() { return devtools; }
    // The loopback port of the program's remote debugging, for a client of another page.
    int debuggingPort() const;
    QString appPath(const QString& relative) const;
    QString homePath(const QString& relative) const;

    // devsim-ctl with the session's state folder; its standard output.
    QByteArray devsim(const QStringList& arguments) const;
    // A property / memory bytes as the simulator keeps them, as "0x.." items.
    QString simProperty(int id, int size) const;
    QString simMemory(int address, int size) const;
    // The last notification the keyboard received ("0x0201"), or "-".
    QString simLastNotify() const;

    // The page's profile document as written to disk.
    QByteArray documentOnDisk() const;

    // Keys pressed on the test display (xdotool names: "End", "ctrl+a", "Down") with the
    // program's window focused, so they reach the page's focused element as a user's would.
    bool pressKeys(const QStringList& keys) const;

    // Waits for the program's file dialog titled `title`, types `path` into it and accepts it.
    bool answerFileDialog(const QString& title, const QString& path) const;
    // Waits for it and closes it with Escape, as a user cancels it.
    bool cancelFileDialog(const QString& title) const;

    // The program's window on the test display.
    unsigned long windowId() const;
    QRect windowGeometry() const;
    bool windowViewable() const;
    // Saves a picture of the window, once the page has painted its latest changes, into the
    // test's output folder; its path, or empty.
    QString screenshot(const QString& name);
    static QString outputFolder();

    QString error() const { return message; }

private:
    // The X window id of the program's visible file dialog titled `title`, once it is open
    // (up to 10 s); empty when none opened.
    QString fileDialogWindow(const QString& title) const;

    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<QTemporaryDir> home;
    QProcess* process = nullptr; // owned by the fixture
    DevToolsClient devtools;
    QString message;
};
