#include "platform/durablefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileOutcome failure(int code)
{
    FileOutcome outcome;
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        outcome.failure = FileFailure::NoSpace;
        break;
    case EIO:
        outcome.failure = FileFailure::IoError;
        break;
    case EROFS:
        outcome.failure = FileFailure::ReadOnly;
        break;
    case EACCES:
    case EPERM:
        outcome.failure = FileFailure::Denied;
        break;
    default:
        outcome.failure = FileFailure::Other;
        break;
    }
    outcome.error = QString::fromLocal8Bit(std::strerror(code));
    return outcome;
}

FileOutcome writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        if (written == 0)
            return failure(ENOSPC);
        data += written;
        left -= written;
    }
    return FileOutcome::success();
}

} // namespace

FileOutcome writeNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(errno);
    FileOutcome outcome = writeAll(fd, bytes);
    // fdatasync also writes what reading the bytes back needs (the size); the rest of the
    // file's metadata may follow later.
    if (outcome.ok() && ::fdatasync(fd) != 0)
        outcome = failure(errno);
    if (::close(fd) != 0 && outcome.ok() && errno != EINTR)
        outcome = failure(errno);
    if (!outcome.ok())
        ::unlink(name.constData());
    return outcome;
}

void copyPermissions(const QString& from, const QString& to)
{
    // One look at each file, and a change only where the modes differ (QFile's permissions ask
    // the system four times).
    struct stat source {};
    struct stat target {};
    const QByteArray toName = QFile::encodeName(to);
    if (::stat(QFile::encodeName(from).constData(), &source) != 0
        || ::stat(toName.constData(), &target) != 0)
        return;
    if ((source.st_mode & 07777) != (target.st_mode & 07777))
        ::chmod(toName.constData(), source.st_mode & 07777);
}

FileOutcome renameOver(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failure(errno);
    return FileOutcome::success();
}

} // namespace platform
