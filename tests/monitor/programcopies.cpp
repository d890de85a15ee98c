/*
 * Keeps copies of the program at IDLE_PROGRAM_PATH in a temporary folder; provide makes each named
 * file once, and every process started under that name shares it. The start methods launch
 * QProcess objects and keep each one that started in `running` beside its name, where stopOne and
 * the destructor find and kill them. replaceFile and removeFile change a file while its copies
 * still run, and writeDocument builds a configuration whose bindings come from pathOf.
 */
#include "programcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

// The canonical path resolves links in the temporary path, so pathOf gives what the process list
// reports; this needs `folder` declared, and so built, before `folderPath`.
ProgramCopies::ProgramCopies()
    : folderPath(QFileInfo(folder.path()).canonicalFilePath())
{
}

ProgramCopies::~ProgramCopies()
{
    for (auto& copy : running) {
        copy.second->kill();
        copy.second->waitForFinished();
    }
}

QString ProgramCopies::pathOf(const QString& name) const
{
    return folderPath + "/" + name;
}

bool ProgramCopies::provide(const QString& name) const
{
    const QString path = pathOf(name);
    // A file made by an earlier start is reused, since QFile::copy refuses to overwrite an
    // existing file.
    return QFile::exists(path) || QFile::copy(IDLE_PROGRAM_PATH, path);
}

bool ProgramCopies::waitForStart(const QString& name, std::unique_ptr<QProcess> process)
{
    // A process that did not start is destroyed on return and is never tracked.
    if (!process->waitForStarted())
        return false;
    running.emplace_back(name, std::move(process));
    return true;
}

bool ProgramCopies::start(const QString& name)
{
    return startTogether(name, 1);
}

bool ProgramCopies::startTogether(const QString& name, int count)
{
    if (!provide(name))
        return false;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < count; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(pathOf(name), QStringList());
    }
    bool started = true;
    for (auto& process : processes)
        started = waitForStart(name, std::move(process)) && started;
    return started;
}

bool ProgramCopies::startNamed(const QString& name, const QString& processName)
{
    if (!provide(name))
        return false;
    auto process = std::make_unique<QProcess>();
    // bash takes processName as $0 and the path as $1, then exec -a replaces bash with the program
    // under that name in the same process QProcess started.
    process->start("/bin/bash", {"-c", "exec -a \"$0\" \"$1\"", processName, pathOf(name)});
    return waitForStart(name, std::move(process));
}

bool ProgramCopies::replaceFile(const QString& name)
{
    const QString fresh = pathOf(name + ".new");
    // A leftover .new file is removed first because the copy would fail over it; rename then swaps
    // the name in one step while running copies keep their old file.
    QFile::remove(fresh);
    return QFile::copy(IDLE_PROGRAM_PATH, fresh) && ::rename(QFile::encodeName(fresh).constData(),
                                                             QFile::encodeName(pathOf(name)).constData()) == 0;
}

bool ProgramCopies::removeFile(const QString& name)
{
    return QFile::remove(pathOf(name));
}

bool ProgramCopies::stopOne(const QString& name)
{
    for (auto copy = running.begin(); copy != running.end(); ++copy) {
        if (copy->first != name)
            continue;
        copy->second->kill();
        const bool ended = copy->second->waitForFinished();
        // erase invalidates the iterator, so the loop returns at once and stops only the first
        // matching copy, the earliest started.
        running.erase(copy);
        return ended;
    }
    return false;
}

QString ProgramCopies::writeDocument(const QStringList& modes) const
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf><modeSetting><modes>\n";
    for (const QString& mode : modes) {
        const QString index = mode.section('|', 0, 0);
        const QString name = mode.section('|', 1);
        // "@text" binds the text as it stands (a bare file name) instead of a path here.
        const QString path = name.isEmpty()         ? QString()
                             : name.startsWith('@') ? name.mid(1)
                                                    : pathOf(name);
        text += "<mode index=\"" + index.toUtf8() + "\" bindingProcess=\""
                + path.toHtmlEscaped().toUtf8() + "\"/>\n";
    }
    text += "</modes></modeSetting></conf>\n";
    return writeFile("configuration.xml", text);
}

QString ProgramCopies::writeFile(const QString& name, const QByteArray& content) const
{
    QFile file(pathOf(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}
