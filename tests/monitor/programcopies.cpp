#include "programcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

bool ProgramCopies::start(const QString& name)
{
    const QString path = pathOf(name);
    if (!QFile::exists(path) && !QFile::copy(IDLE_PROGRAM_PATH, path))
        return false;
    auto process = std::make_unique<QProcess>();
    process->start(path, QStringList());
    if (!process->waitForStarted())
        return false;
    running.emplace_back(name, std::move(process));
    return true;
}

bool ProgramCopies::stopOne(const QString& name)
{
    for (auto copy = running.begin(); copy != running.end(); ++copy) {
        if (copy->first != name)
            continue;
        copy->second->kill();
        const bool ended = copy->second->waitForFinished();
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
        const QString path = name.isEmpty() ? QString() : pathOf(name);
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
