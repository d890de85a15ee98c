/*
 * Reads each process's proportional set size from /proc/<pid>/smaps_rollup and names its role from
 * the `--type=` switch of its command line, treating children of a zygote process as renderers.
 */
#include "processmemory.h"

#include "procstatus.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

QByteArray readProc(int pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 pssOf(int pid)
{
    static const QRegularExpression pss(QStringLiteral("^Pss:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    // A missing or unreadable file gives no match and an empty capture, so the figure is 0.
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
    const QList<qint64> tree = procstatus::processTree(rootPid);
    QMap<qint64, QString> roles;
    // All roles are collected first, because each entry below looks up its parent's role.
    for (qint64 pid : tree)
        roles.insert(pid, pid == rootPid ? QStringLiteral("browser") : roleOf(int(pid)));
    QList<ProcessMemory> result;
    for (qint64 pid : tree) {
        // Renderers are forked from the zygote and keep its command line.
        const bool forkedByZygote = roles.value(procstatus::parentOf(pid)) == QLatin1String("zygote");
        result.append(ProcessMemory{int(pid), forkedByZygote ? QStringLiteral("renderer") : roles.value(pid),
                                    pssOf(int(pid))});
    }
    return result;
}
