#pragma once
// The flag file of the fault-injection library (tests/common/faultinject): the faults a program
// started with environment() meets, changed while it runs with set() and clear(), and the
// faults it met (fired()). The file lives in a temporary folder of its own and goes with it.
//
//   FaultFlags faults;
//   QProcess program;
//   program.setProcessEnvironment(faults.environment());
//   faults.set({"write /view/xml/ ENOSPC"});
//   ... faults.clear();

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

class FaultFlags {
public:
    FaultFlags() : path_(folder_.filePath(QStringLiteral("faults"))) {}

    QString path() const { return path_; }
    static QString library() { return QStringLiteral(ZQA_FAULTINJECT_LIBRARY); }

    // The environment of a process that meets the faults: base with the library preloaded.
    QProcessEnvironment environment(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const
    {
        base.insert(QStringLiteral("LD_PRELOAD"), library());
        base.insert(QStringLiteral("ZQA_FAULTS"), path_);
        return base;
    }

    // Replaces the rules ("<call> <regex on the absolute path> <ERRNO-NAME|KILL>" each). The
    // new file is renamed into place, so a running program never reads half of it.
    bool set(const QStringList& rules)
    {
        const QString next = path_ + QStringLiteral(".next");
        QFile file(next);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(rules.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.close();
        return std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path_).constData())
            == 0;
    }
    bool clear() { return set({}); }

    // The faults that fired so far, "<call> <path> <action>" each, and forgetting them.
    QStringList fired() const
    {
        QFile file(path_ + QStringLiteral(".fired"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void forgetFired() { QFile::remove(path_ + QStringLiteral(".fired")); }

private:
    QTemporaryDir folder_;
    QString path_;
};
