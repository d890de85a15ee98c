#include "platform/filecopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

CopyResult fromErrno(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY
               ? CopyResult::AccessDenied
               : CopyResult::Failed;
}

// Closes a descriptor and removes the temporary file unless it was renamed away.
struct TemporaryFile {
    QByteArray path;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept && !path.isEmpty())
            ::unlink(path.constData());
    }
};

bool copyContent(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

} // namespace

CopyResult copyFileReplacing(const QString& source, const QString& target)
{
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray targetPath = QFile::encodeName(target);
    const int from = ::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return fromErrno(errno);
    struct stat sourceInfo {};
    struct stat targetInfo {};
    ::fstat(from, &sourceInfo);
    const bool targetExists = ::stat(targetPath.constData(), &targetInfo) == 0;
    if (targetExists && S_ISDIR(targetInfo.st_mode)) {
        ::close(from);
        return CopyResult::Failed;
    }
    const mode_t mode = (targetExists ? targetInfo.st_mode : sourceInfo.st_mode) & 07777;

    TemporaryFile temporary;
    temporary.path = QFile::encodeName(QFileInfo(target).absolutePath() + QLatin1String("/.")
                                       + QFileInfo(target).fileName()
                                       + QLatin1String(".XXXXXX"));
    temporary.fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
    if (temporary.fd < 0) {
        const int error = errno;
        temporary.path.clear();
        ::close(from);
        return fromErrno(error);
    }
    const bool copied = copyContent(from, temporary.fd);
    const int copyError = errno;
    ::close(from);
    if (!copied || ::fchmod(temporary.fd, mode) != 0 || ::fsync(temporary.fd) != 0)
        return copied ? fromErrno(errno) : fromErrno(copyError);
    ::close(temporary.fd);
    temporary.fd = -1;
    if (::rename(temporary.path.constData(), targetPath.constData()) != 0)
        return fromErrno(errno);
    temporary.kept = true;
    return CopyResult::Copied;
}

} // namespace platform
