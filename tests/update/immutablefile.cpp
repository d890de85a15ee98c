/*
 * Sets or clears one Linux inode flag, immutable or append-only, through the FS_IOC_GETFLAGS and
 * FS_IOC_SETFLAGS ioctls. The constructor sets it and records whether that worked, and unlock and
 * the destructor clear it.
 */
#include "immutablefile.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

ImmutableFile::ImmutableFile(const QString& path, Flag flag)
    : path(path), flagBit(flag == Flag::AppendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL)
{
    locked = setFlag(true);
}

ImmutableFile::~ImmutableFile()
{
    unlock();
}

void ImmutableFile::unlock()
{
    if (locked)
        locked = !setFlag(false);
}

bool ImmutableFile::setFlag(bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Read, change the one bit, write back, so any other flags on the file are kept.
        flags = on ? (flags | flagBit) : (flags & ~flagBit);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
