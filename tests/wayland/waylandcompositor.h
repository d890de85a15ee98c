#pragma once
// A Wayland compositor of the test's own: weston or kwin_wayland, headless or nested as a window
// on the test's X display (where xdotool can type and click into it as a seat would), with its
// own runtime folder and, on request, Xwayland for X programs. Ended with the object.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class WaylandCompositor {
public:
    enum class Kind { WestonHeadless, WestonNested, KWinNested };

    WaylandCompositor();
    ~WaylandCompositor();

    // Starts the compositor and waits until clients can connect (and, with xwayland, until its
    // X server listens). False with the reason in error().
    bool start(Kind kind, bool xwayland);
    void stop();

    // WAYLAND_DISPLAY for clients: the socket's absolute path.
    QString socketPath() const;
    // DISPLAY of the compositor's Xwayland; empty without one.
    QString xwaylandDisplay() const { return xDisplay_; }
    // The environment a client of this compositor needs beside its own.
    QProcessEnvironment environment() const;
    QString error() const { return error_; }
    QByteArray log() const;

private:
    bool waitForSocket();
    bool waitForXwayland(Kind kind);
    QString writeSessionScript();
    QString kwinCopy();

    QTemporaryDir runtime_;
    QProcess process_;
    QString xDisplay_;
    QString error_;
};
