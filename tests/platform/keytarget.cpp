// A separate X client for the keyboard hook tests: a focused line edit that prints "ready" once
// it has the keyboard focus, then "text: <content>" after every change.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

namespace {

void printLine(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("keytarget"));
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [](const QString& text) { printLine(QStringLiteral("text: ") + text); });
    edit.show();
    edit.activateWindow();

    // Without a window manager the focus arrives once the window is mapped.
    QTimer focusPoll;
    QObject::connect(&focusPoll, &QTimer::timeout, [&] {
        if (!edit.isActiveWindow() || !edit.hasFocus()) {
            edit.activateWindow();
            return;
        }
        focusPoll.stop();
        printLine(QStringLiteral("ready"));
    });
    focusPoll.start(20);
    return app.exec();
}
