// CrashReporter <dump path>: started by the crash handler of the program after a crash. Moves
// the dump into "crashes/" of its own directory with a summary beside it and tells the user.
// "--no-window" files the report without showing anything (exit code 0 when filed). The
// window speaks the client's language (the "language" setting of conf.xml beside it).

#include "crashreport.h"
#include "crashreportdialog.h"
#include "language/nativelanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool hasNoWindowSwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--no-window") == 0)
            return true;
    }
    return false;
}

// The client's "language" setting; empty (English) when conf.xml cannot be read.
QString languageSetting(const QString& appDir)
{
    pugi::xml_document conf;
    const QString path = appDir + QStringLiteral("/Resources/profiles/conf.xml");
    if (!conf.load_file(path.toUtf8().constData()))
        return QString();
    return QString::fromUtf8(conf.child("root").child("client").attribute("language").value());
}

} // namespace

int main(int argc, char** argv)
{
    const bool noWindow = hasNoWindowSwitch(argc, argv);
    std::unique_ptr<QCoreApplication> app(noWindow ? new QCoreApplication(argc, argv)
                                                   : new QApplication(argc, argv));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.removeAll(QStringLiteral("--no-window"));
    if (arguments.size() != 1) {
        fprintf(stderr, "usage: CrashReporter [--no-window] <dump file>\n");
        return 2;
    }
    CrashReport report(QCoreApplication::applicationDirPath());
    const bool filed = report.file(arguments.first());
    if (!filed)
        fprintf(stderr, "CrashReporter: %s\n", qPrintable(report.errorString()));
    if (noWindow)
        return filed ? 0 : 1;
    NativeLanguage language;
    language.select(languageSetting(QCoreApplication::applicationDirPath()));
    CrashReportDialog dialog(filed ? report.reportFolder() : QString(), report.errorString());
    dialog.exec();
    return filed ? 0 : 1;
}
