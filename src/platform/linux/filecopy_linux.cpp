#include "platform/filecopy.h"

#include "platform/durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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
    // Named as every write's temporary file, so that one a killed copy left is found and
    // removed at the next start (isTemporaryName).
    temporary.path = QFile::encodeName(temporaryNameFor(target));
    temporary.fd = ::open(temporary.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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

namespace platform {

namespace {

// A file the kernel protects from renames over it (chattr +i or +a).
bool isProtected(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;  // unreadable is no protection against a rename
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool folderTakesNewFileAndRename(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.zqa-probe-XXXXXX"));
    if (!probe.open())
        return false;
    probe.close();
    const QString renamed = probe.fileName() + QStringLiteral(".renamed");
    if (!QFile::rename(probe.fileName(), renamed))
        return false;
    QFile::remove(renamed);
    return true;
}

} // namespace

bool canBeReplaced(const QString& target)
{
    return !isProtected(target) && folderTakesNewFileAndRename(QFileInfo(target).absolutePath());
}

} // namespace platform
