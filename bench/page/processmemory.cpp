#include "processmemory.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

QByteArray readProc(int pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int parentOf(int pid)
{
    // The parent follows the command name, which is in parentheses and may hold spaces.
    const QByteArray stat = readProc(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(1).toInt();
}

qint64 pssOf(int pid)
{
    static const QRegularExpression pss(QStringLiteral("^Pss:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    return pss.match(QString::fromLatin1(readProc(pid, "smaps_rollup"))).captured(1).toLongLong();
}

QString roleOf(int pid)
{
    for (const QByteArray& argument : readProc(pid, "cmdline").split('\0'))
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    return QStringLiteral("browser");
}

} // namespace

QList<ProcessMemory> processTreeMemory(int rootPid)
{
    QMap<int, int> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid)
            parents.insert(pid, parentOf(pid));
    }
    QList<int> tree{rootPid};
    for (int i = 0; i < tree.size(); ++i)
        for (auto it = parents.begin(); it != parents.end(); ++it)
            if (it.value() == tree.at(i))
                tree.append(it.key());
    QMap<int, QString> roles;
    for (int pid : tree)
        roles.insert(pid, pid == rootPid ? QStringLiteral("browser") : roleOf(pid));
    QList<ProcessMemory> result;
    for (int pid : tree) {
        // Renderers are forked from the zygote and keep its command line.
        const bool forkedByZygote = roles.value(parents.value(pid)) == QLatin1String("zygote");
        result.append(ProcessMemory{pid, forkedByZygote ? QStringLiteral("renderer") : roles.value(pid), pssOf(pid)});
    }
    return result;
}
