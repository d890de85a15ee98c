#pragma once
// Makes a file unwritable even for root (the file system's immutable flag, as chattr +i
// does), so that tests can lock a file the way another program would on Windows; or
// append-only (chattr +a), which takes writes at its end but no rename over it. The flag comes
// off again when the object goes.
#include <QString>

class ImmutableFile
{
public:
    enum class Flag { Immutable, AppendOnly };
    explicit ImmutableFile(const QString& path, Flag flag = Flag::Immutable);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // False when the file system or the process cannot set the flag.
    bool isLocked() const { return locked; }
    void unlock();

private:
    bool setFlag(bool on);

    QString path;
    int flagBit;
    bool locked = false;
};
