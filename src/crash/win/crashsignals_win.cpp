// The crash handler's installation on Windows: the unhandled-exception filter of crashfilter.
#include "crash/crashsignals.h"

#include "crash/win/crashfilter.h"

#include <QDir>
#include <QFile>

namespace crash {
namespace {

// Decodes the 8-bit path with Qt's file-name encoding and turns its slashes into backslashes for
// the Windows calls.
std::wstring nativePath(const QByteArray& encodedPath)
{
    return QDir::toNativeSeparators(QFile::decodeName(encodedPath)).toStdWString();
}

} // namespace

bool CrashSignals::install(const QByteArray& dumpFolder, const QByteArray& reporterPath,
                           const QByteArray& annotations, QString* error)
{
    // Checked first so that a second installation gets a message of its own; installCrashFilter
    // would refuse it with the same false as for a text that does not fit.
    if (win::crashFilterInstalled()) {
        if (error)
            *error = QStringLiteral("a crash handler is installed already");
        return false;
    }
    // The texts are copied into the filter's fixed buffers here, and an empty dump folder or
    // reporter path is refused as well.
    if (!win::installCrashFilter(nativePath(dumpFolder), nativePath(reporterPath),
                                 annotations.toStdString())) {
        if (error)
            *error = QStringLiteral("dump folder, reporter path or annotations too long");
        return false;
    }
    return true;
}

bool CrashSignals::isInstalled()
{
    return win::crashFilterInstalled();
}

} // namespace crash
