// Shared main of the test executables: "test_<folder> [ClassName] [Qt Test arguments]".
// Without a class name every registered class runs, one after another.
#include "zqa_test.h"

#include <QtTest>
#include <unistd.h>
#ifdef ZQA_TEST_GUI
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    // Chromium refuses to start sandboxed as root; the program itself does the same.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
#ifdef ZQA_TEST_GUI
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QStringList args = app.arguments();
    QString only;
    if (args.size() > 1 && !args.at(1).startsWith('-')) {
        only = args.at(1);
        args.removeAt(1);
    }
    int failures = 0;
    bool ran = false;
    for (const auto& [name, factory] : zqa::testRegistry()) {
        if (!only.isEmpty() && name != only)
            continue;
        ran = true;
        QObject* test = factory();
        failures += QTest::qExec(test, args);
        delete test;
    }
    if (!ran) {
        qWarning("no test class named %s", qPrintable(only));
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
