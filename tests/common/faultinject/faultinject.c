/*
 * Fault injection for tests: an LD_PRELOAD library that makes chosen file calls fail.
 *
 *   LD_PRELOAD=<this library> ZQA_FAULTS=<flag file> program ...
 *
 * Each line of the flag file is one rule:
 *
 *   <call> <extended regex on the absolute path> <ERRNO-NAME|KILL>
 *
 * e.g. "write /view/xml/ ENOSPC" or "rename /view/xml/ KILL". The flag file is read again
 * whenever it changes, so a test can switch faults on and off while the program runs; a missing
 * or empty file means no faults. Lines starting with '#' are ignored. Calls on a descriptor
 * (write, fsync, ...) match the descriptor's path. open and its relatives match only when the
 * file is opened for writing (mkstemp and its relatives count as such). KILL ends the process
 * with SIGKILL at that call, before the call.
 *
 * Every fault that fires is appended as a line "<call> <path> <action>" to "<flag file>.fired",
 * so a test can tell that its fault was met. Children inherit both variables, so programs
 * started by the program under test meet the same faults.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <regex.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* Caps the rules kept at one time. Once 64 lines have been accepted, parseLine drops every later
   line; lines it rejected for other reasons do not use up a place. */
#define MAX_RULES 64
/* Caps the bytes of the flag file that reloadRules reads. Text past this size is never read, and a
   line cut off at the boundary is parsed as far as it goes. */
#define MAX_FLAG_FILE 16384

/* Negative, so it cannot clash with an errno value, which is always positive. Nonzero, so that 0
   can keep meaning "let the call through" everywhere in the library. */
enum { ACTION_KILL = -1 };

/* One accepted line of the flag file. Its pattern is compiled once per reload and freed by
   clearRules. */
struct rule {
    /* Compared with strcmp against both the family and the exact call name. A name of 32 bytes or
       more is rejected by parseLine rather than cut short. */
    char call[32];
    regex_t pattern;
    int action; /* an errno value, or ACTION_KILL */
};

/* Serialises reloading and matching, because rules, ruleCount, seen and the static read buffer in
   reloadRules are shared by every thread. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct rule rules[MAX_RULES];
static int ruleCount;
/* Zeroed whenever the flag file cannot be found, so the next file that appears counts as changed
   and is read. */
static struct stat seen; /* the flag file as last read; st_ino 0 = none */
/* Per thread, so other threads still meet faults. It is set while faultFor runs, and reloadRules
   and noteFired call syscall(), which this library also wraps. Without it those calls would
   re-enter faultFor and lock the same mutex twice. */
static __thread int inside; /* this thread is already inside the library: pass calls through */

/* Besides KILL, these are the only action names a rule may use. actionFromName maps a name to its
   value, and actionName maps a value back for the fired log. */
static const struct { const char *name; int value; } errnoNames[] = {
    { "ENOSPC", ENOSPC }, { "EIO", EIO }, { "EACCES", EACCES }, { "EXDEV", EXDEV },
    { "EROFS", EROFS }, { "EPERM", EPERM }, { "EDQUOT", EDQUOT }, { "ENOENT", ENOENT },
    { "EEXIST", EEXIST }, { "EBUSY", EBUSY }, { "EFBIG", EFBIG }, { "EINTR", EINTR },
    { "EAGAIN", EAGAIN }, { "ENOTDIR", ENOTDIR }, { "EISDIR", EISDIR }, { "EMFILE", EMFILE },
    { "ENAMETOOLONG", ENAMETOOLONG }, { "ENOTEMPTY", ENOTEMPTY },
};

/* Finds the C library's own definition behind this library's wrapper. A wrapper that cannot reach
   the real call cannot go on, so a failed lookup writes a message to standard error and aborts. */
static void *next(const char *name)
{
    void *symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        static const char message[] = "zqa_faultinject: a call is missing from the C library\n";
        syscall(SYS_write, 2, message, sizeof message - 1);
        abort();
    }
    return symbol;
}

/* Returns 0 for any name not listed, and parseLine then drops the rule. The comparison is
   case-sensitive: "EIO" gives EIO, while "eio" gives 0. */
static int actionFromName(const char *name)
{
    if (strcmp(name, "KILL") == 0)
        return ACTION_KILL;
    for (size_t i = 0; i < sizeof errnoNames / sizeof errnoNames[0]; ++i) {
        if (strcmp(name, errnoNames[i].name) == 0)
            return errnoNames[i].value;
    }
    return 0;
}

/* Used only to write the fired log. It returns "?" for a value missing from the table. */
static const char *actionName(int action)
{
    if (action == ACTION_KILL)
        return "KILL";
    for (size_t i = 0; i < sizeof errnoNames / sizeof errnoNames[0]; ++i) {
        if (errnoNames[i].value == action)
            return errnoNames[i].name;
    }
    return "?";
}

/* Only the first ruleCount slots hold compiled patterns, because parseLine advances the count only
   after regcomp has succeeded. */
static void clearRules(void)
{
    for (int i = 0; i < ruleCount; ++i)
        regfree(&rules[i].pattern);
    ruleCount = 0;
}

/* Splits a line on spaces, tabs and carriage returns, so a pattern cannot contain whitespace and
   any fields after the third are ignored. For example, "fsync ^/tmp/ EIO" becomes the call
   "fsync", the pattern "^/tmp/" and the action EIO. A line is skipped silently when it has fewer
   than three fields, its action is unknown or regcomp rejects its pattern. */
static void parseLine(char *line)
{
    char *save = NULL;
    char *call = strtok_r(line, " \t\r", &save);
    char *pattern = call ? strtok_r(NULL, " \t\r", &save) : NULL;
    char *action = pattern ? strtok_r(NULL, " \t\r", &save) : NULL;
    /* The '#' test looks only at the first field, so "#write x EIO" is ignored as well. A comment
       with fewer than three words is already dropped by the missing action. */
    if (!action || call[0] == '#' || ruleCount == MAX_RULES || strlen(call) >= sizeof rules[0].call)
        return;
    struct rule *rule = &rules[ruleCount];
    rule->action = actionFromName(action);
    /* REG_NOSUB is enough because only match or no match is needed. When either test fails,
       ruleCount stays the same and the next line reuses this slot. */
    if (rule->action == 0 || regcomp(&rule->pattern, pattern, REG_EXTENDED | REG_NOSUB) != 0)
        return;
    /* Cannot overrun, because the length check above rejected call names that do not fit. */
    strcpy(rule->call, call);
    ++ruleCount;
}

/* Reads the flag file again when it is not the one read last. Called with the lock held. */
static void reloadRules(void)
{
    /* Read again on every check, so a change to the variable takes effect too. */
    const char *flagFile = getenv("ZQA_FAULTS");
    struct stat now;
    /* An unset variable, an empty value and a missing file all mean no rules. */
    if (!flagFile || !*flagFile || stat(flagFile, &now) != 0) {
        clearRules();
        memset(&seen, 0, sizeof seen);
        return;
    }
    /* Device, inode, size and modification time together decide whether the file is read again. A
       file renamed into place usually brings a new inode, and any other change has to alter the
       size or the time to be noticed. */
    if (now.st_ino == seen.st_ino && now.st_dev == seen.st_dev && now.st_size == seen.st_size
        && now.st_mtim.tv_sec == seen.st_mtim.tv_sec && now.st_mtim.tv_nsec == seen.st_mtim.tv_nsec)
        return;
    /* Rules are cleared and the new state recorded before the file is opened. If the open then
       fails, no rules apply until the file changes again. */
    clearRules();
    seen = now;
    /* Passes through this library's syscall wrapper. It is a read-only open, so opensForWriting
       keeps it from ever being matched. */
    int fd = (int)syscall(SYS_openat, AT_FDCWD, flagFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    /* Static, to keep this buffer off the stack. Because every thread shares it, it depends on the
       caller holding the lock. */
    static char text[MAX_FLAG_FILE + 1];
    ssize_t length = 0;
    for (;;) {
        /* Ends at end of file or on an error. Once length reaches MAX_FLAG_FILE the requested size
           is 0, read returns 0, and the loop stops. */
        ssize_t got = syscall(SYS_read, fd, text + length, MAX_FLAG_FILE - length);
        if (got <= 0)
            break;
        length += got;
    }
    syscall(SYS_close, fd);
    /* strtok_r below runs several newlines together, so empty lines never reach parseLine. */
    text[length] = '\0';
    char *save = NULL;
    for (char *line = strtok_r(text, "\n", &save); line; line = strtok_r(NULL, "\n", &save))
        parseLine(line);
}

/* Appends "<call> <path> <action>" to "<flag file>.fired". O_APPEND puts each line at the end even
   when several threads or child processes write at once. When a name does not fit, the note is
   dropped but the call is failed all the same. */
static void noteFired(const char *call, const char *path, int action)
{
    const char *flagFile = getenv("ZQA_FAULTS");
    char firedPath[PATH_MAX];
    /* snprintf returns the length it would have needed, so a result as large as the buffer means
       the name was cut off. Nothing is logged then. */
    if (snprintf(firedPath, sizeof firedPath, "%s.fired", flagFile) >= (int)sizeof firedPath)
        return;
    char line[PATH_MAX + 64];
    int length = snprintf(line, sizeof line, "%s %s %s\n", call, path, actionName(action));
    if (length <= 0 || length >= (int)sizeof line)
        return;
    int fd = (int)syscall(SYS_openat, AT_FDCWD, firedPath,
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    /* Each line goes out in one write, which also passes the syscall wrapper because inside is
       still set. */
    syscall(SYS_write, fd, line, (size_t)length);
    syscall(SYS_close, fd);
}

/*
 * The action of the first rule for this call and path: 0 = let the call through. A call is
 * named by its family ("write" for write, pwrite and writev; "rename" for every rename; "open"
 * for every open) and by its own name, and a rule may use either.
 */
static int faultFor(const char *family, const char *call, const char *path)
{
    /* A null path comes from a failed absolutePath or descriptorPath, and the call then goes
       through unmatched. */
    if (inside || !path)
        return 0;
    inside = 1;
    int action = 0;
    pthread_mutex_lock(&lock);
    reloadRules();
    /* The first matching rule wins, and regexec searches anywhere in the path unless the pattern
       is anchored. With the rules "write /a EIO" and then "write /a/b ENOSPC", a write to /x/a/b
       fails with EIO. */
    for (int i = 0; i < ruleCount && !action; ++i) {
        if ((strcmp(rules[i].call, family) == 0 || strcmp(rules[i].call, call) == 0)
            && regexec(&rules[i].pattern, path, 0, NULL, 0) == 0)
            action = rules[i].action;
    }
    /* The lock is released before logging and before any KILL, so a killed process leaves no lock
       taken and its fired line is already written. */
    pthread_mutex_unlock(&lock);
    if (action)
        noteFired(call, path, action);
    inside = 0;
    /* SIGKILL cannot be caught, so the wrapped call never runs. The pause loop only covers the
       moment before the signal is delivered. */
    if (action == ACTION_KILL) {
        kill(getpid(), SIGKILL);
        for (;;)
            pause();
    }
    return action;
}

/* The absolute form of a path given relative to a directory descriptor. */
static const char *absolutePath(int dirfd, const char *path, char *buffer, size_t size)
{
    /* The result is not normalised: "./a" taken relative to /tmp becomes "/tmp/./a", and patterns
       see that text. If the base cannot be found, the relative path is returned and matched as it
       stands. */
    if (!path)
        return NULL;
    if (path[0] == '/')
        return path;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return path;
    } else {
        char link[64];
        /* The kernel's link for the descriptor gives the directory's current path. */
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        ssize_t length = readlink(link, base, sizeof base - 1);
        if (length < 0)
            return path;
        base[length] = '\0';
    }
    /* Callers pass two PATH_MAX of space, so a base plus a path normally fit. snprintf cuts off
       anything longer. */
    snprintf(buffer, size, "%s/%s", base, path);
    return buffer;
}

/* Returns NULL for a closed or invalid descriptor, and the call then goes through. A descriptor
   without a file, such as a pipe, gives whatever link text the kernel shows, and the pattern sees
   that text. */
static const char *descriptorPath(int fd, char *buffer, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    /* readlink does not add a terminator, hence the size minus one and the explicit terminator
       below. */
    ssize_t length = readlink(link, buffer, size - 1);
    if (length < 0)
        return NULL;
    buffer[length] = '\0';
    return buffer;
}

static int opensForWriting(int flags)
{
    /* Any access mode other than read-only counts as writing. O_CREAT or O_TRUNC counts even with
       O_RDONLY, so O_RDONLY|O_CREAT is checked and O_RDONLY|O_CLOEXEC is not. */
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

static int pathFault(const char *family, const char *call, int dirfd, const char *path)
{
    /* Tested before any buffer is built, so a nested call skips getcwd and readlink as well. */
    if (inside)
        return 0;
    char buffer[PATH_MAX * 2];
    return faultFor(family, call, absolutePath(dirfd, path, buffer, sizeof buffer));
}

static int descriptorFault(const char *family, const char *call, int fd)
{
    if (inside)
        return 0;
    char buffer[PATH_MAX];
    return faultFor(family, call, descriptorPath(fd, buffer, sizeof buffer));
}

/* An unnamed file made in a folder (O_TMPFILE, as QSaveFile does) is a file below the folder:
 * it matches as "<folder>/". */
static int openFault(const char *call, int dirfd, const char *path, int flags)
{
    if (inside || !path)
        return 0;
    char buffer[PATH_MAX * 2];
    const char *absolute = absolutePath(dirfd, path, buffer, sizeof buffer);
    /* O_TMPFILE is made of several flag bits, so all of them are required here, and a plain
       O_DIRECTORY open does not count. */
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        /* An absolute path came back as the caller's own string, which must not be changed, so it
           is copied first. For example, "/data/view" opened with O_TMPFILE then matches as
           "/data/view/". */
        if (absolute != buffer) {
            snprintf(buffer, sizeof buffer, "%s", absolute);
            absolute = buffer;
        }
        size_t length = strlen(buffer);
        /* The slash is added only when there is room and the path does not already end in one. */
        if (length + 1 < sizeof buffer && (length == 0 || buffer[length - 1] != '/'))
            strcpy(buffer + length, "/");
    }
    return faultFor("open", call, absolute);
}

/* Sets errno to the rule's error and returns the call's failure value. For KILL this is never
   reached, because faultFor does not return. */
#define FAIL_WITH(action, failure) do { errno = (action); return (failure); } while (0)

static mode_t modeArgument(int flags, va_list arguments)
{
    /* open reads the variadic mode only when the flags call for one. */
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

/* Each wrapper resolves the real function on first use into a function-local static. A read-only
   open skips matching entirely, and the mode is always passed on. */
#define OPEN_AT(name, dirfd)                                                                 \
    int name(const char *path, int flags, ...)                                              \
    {                                                                                       \
        va_list arguments;                                                                  \
        va_start(arguments, flags);                                                         \
        mode_t mode = modeArgument(flags, arguments);                                       \
        va_end(arguments);                                                                  \
        static int (*real)(const char *, int, ...);                                         \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = opensForWriting(flags) ? openFault(#name, dirfd, path, flags) : 0;     \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(path, flags, mode);                                                     \
    }

/* Both names are wrapped, because a program built with large file offsets calls the 64 forms. */
OPEN_AT(open, AT_FDCWD)
OPEN_AT(open64, AT_FDCWD)

#define OPENAT(name)                                                                         \
    int name(int dirfd, const char *path, int flags, ...)                                   \
    {                                                                                       \
        va_list arguments;                                                                  \
        va_start(arguments, flags);                                                         \
        mode_t mode = modeArgument(flags, arguments);                                       \
        va_end(arguments);                                                                  \
        static int (*real)(int, const char *, int, ...);                                    \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = opensForWriting(flags) ? openFault(#name, dirfd, path, flags) : 0;     \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(dirfd, path, flags, mode);                                              \
    }

OPENAT(openat)
OPENAT(openat64)

/* The checked forms a program built with _FORTIFY_SOURCE calls for an open without a mode. */
#define OPEN_CHECKED(name, dirfd)                                                            \
    int name(const char *path, int flags)                                                   \
    {                                                                                       \
        static int (*real)(const char *, int);                                              \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = opensForWriting(flags) ? pathFault("open", #name, dirfd, path) : 0;    \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(path, flags);                                                           \
    }

OPEN_CHECKED(__open_2, AT_FDCWD)
OPEN_CHECKED(__open64_2, AT_FDCWD)

#define CREAT(name)                                                                          \
    int name(const char *path, mode_t mode)                                                 \
    {                                                                                       \
        static int (*real)(const char *, mode_t);                                           \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = pathFault("open", #name, AT_FDCWD, path);                                     \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(path, mode);                                                            \
    }

CREAT(creat)
CREAT(creat64)

/* stdio opens through the C library's own inner calls, so its open is caught here. */
#define FOPEN(name)                                                                          \
    FILE *name(const char *path, const char *mode)                                          \
    {                                                                                       \
        static FILE *(*real)(const char *, const char *);                                   \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int writing = mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')); \
        int action = writing ? pathFault("open", #name, AT_FDCWD, path) : 0;                       \
        if (action)                                                                         \
            FAIL_WITH(action, NULL);                                                        \
        return real(path, mode);                                                            \
    }

FOPEN(fopen)
FOPEN(fopen64)

ssize_t write(int fd, const void *data, size_t size)
{
    /* Every write asks the rules, writes to standard output and pipes included, at the cost of a
       readlink and a stat of the flag file. A file renamed after it was opened is matched under
       its new name. */
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = next("write");
    int action = descriptorFault("write", "write", fd);
    if (action)
        FAIL_WITH(action, -1);
    return real(fd, data, size);
}

/* Matched under the family "write" and logged under its own name. */
#define PWRITE(name)                                                                         \
    ssize_t name(int fd, const void *data, size_t size, off_t offset)                       \
    {                                                                                       \
        static ssize_t (*real)(int, const void *, size_t, off_t);                           \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = descriptorFault("write", #name, fd);                                   \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(fd, data, size, offset);                                                \
    }

PWRITE(pwrite)
PWRITE(pwrite64)

ssize_t writev(int fd, const struct iovec *vector, int count)
{
    /* One check per call, however many buffers are in the vector. */
    static ssize_t (*real)(int, const struct iovec *, int);
    if (!real)
        real = next("writev");
    int action = descriptorFault("write", "writev", fd);
    if (action)
        FAIL_WITH(action, -1);
    return real(fd, vector, count);
}

/* The family is "fsync", so a rule naming "fsync" also catches fdatasync, while a rule naming
   "fdatasync" catches only that call. */
#define SYNC(name)                                                                           \
    int name(int fd)                                                                        \
    {                                                                                       \
        static int (*real)(int);                                                            \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = descriptorFault("fsync", #name, fd);                                            \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real(fd);                                                                    \
    }

SYNC(fsync)
SYNC(fdatasync)

/* A rename fails by its source or its target: a rule on either path matches. */
static int renameFault(const char *family, const char *call, int fromDir, const char *from,
                       int toDir, const char *to)
{
    /* The target is checked first and the source only if no rule matched the target. So "rename
       \.tmp$ EIO" fails a rename from "a.tmp" to "a" through its source. */
    int action = pathFault(family, call, toDir, to);
    return action ? action : pathFault(family, call, fromDir, from);
}

int rename(const char *from, const char *to)
{
    static int (*real)(const char *, const char *);
    if (!real)
        real = next("rename");
    int action = renameFault("rename", "rename", AT_FDCWD, from, AT_FDCWD, to);
    if (action)
        FAIL_WITH(action, -1);
    return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static int (*real)(int, const char *, int, const char *);
    if (!real)
        real = next("renameat");
    int action = renameFault("rename", "renameat", fromDir, from, toDir, to);
    if (action)
        FAIL_WITH(action, -1);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static int (*real)(int, const char *, int, const char *, unsigned int);
    if (!real)
        real = next("renameat2");
    int action = renameFault("rename", "renameat2", fromDir, from, toDir, to);
    if (action)
        FAIL_WITH(action, -1);
    return real(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    static int (*real)(const char *, const char *);
    if (!real)
        real = next("link");
    /* A hard link is matched on both paths in the same way as a rename, under its own family
       "link". */
    int action = renameFault("link", "link", AT_FDCWD, from, AT_FDCWD, to);
    if (action)
        FAIL_WITH(action, -1);
    return real(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static int (*real)(int, const char *, int, const char *, int);
    if (!real)
        real = next("linkat");
    int action = renameFault("link", "linkat", fromDir, from, toDir, to);
    if (action)
        FAIL_WITH(action, -1);
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    static int (*real)(const char *);
    if (!real)
        real = next("unlink");
    int action = pathFault("unlink", "unlink", AT_FDCWD, path);
    if (action)
        FAIL_WITH(action, -1);
    return real(path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    static int (*real)(int, const char *, int);
    if (!real)
        real = next("unlinkat");
    /* The same family covers unlinkat with AT_REMOVEDIR, which removes a directory. */
    int action = pathFault("unlink", "unlinkat", dirfd, path);
    if (action)
        FAIL_WITH(action, -1);
    return real(dirfd, path, flags);
}

int mkdir(const char *path, mode_t mode)
{
    static int (*real)(const char *, mode_t);
    if (!real)
        real = next("mkdir");
    int action = pathFault("mkdir", "mkdir", AT_FDCWD, path);
    if (action)
        FAIL_WITH(action, -1);
    return real(path, mode);
}

int mkdirat(int dirfd, const char *path, mode_t mode)
{
    static int (*real)(int, const char *, mode_t);
    if (!real)
        real = next("mkdirat");
    int action = pathFault("mkdir", "mkdirat", dirfd, path);
    if (action)
        FAIL_WITH(action, -1);
    return real(dirfd, path, mode);
}

/* A file made from a name template (mkstemp and its relatives open it inside the C library, out
 * of reach of the open above) is an open for writing of the template's path, "XXXXXX" and all. */
#define MAKE_TEMPORARY(name, parameters, arguments)                                          \
    int name parameters                                                                     \
    {                                                                                       \
        static int (*real) parameters;                                                      \
        if (!real)                                                                          \
            real = next(#name);                                                             \
        int action = pathFault("open", #name, AT_FDCWD, pattern);                            \
        if (action)                                                                         \
            FAIL_WITH(action, -1);                                                          \
        return real arguments;                                                              \
    }

/* Checked before the real call fills in the template, so a rule has to match the path with its X's
   still in place. A relative template is joined to the working directory. */
MAKE_TEMPORARY(mkstemp, (char *pattern), (pattern))
MAKE_TEMPORARY(mkostemp, (char *pattern, int flags), (pattern, flags))
MAKE_TEMPORARY(mkstemps, (char *pattern, int suffixLength), (pattern, suffixLength))
MAKE_TEMPORARY(mkostemps, (char *pattern, int suffixLength, int flags),
               (pattern, suffixLength, flags))

/* Code that must not go through the C library's wrappers (the crash handler writes its dump
 * from a signal handler with raw system calls) still calls syscall() itself: its file calls
 * meet the same rules, under the same names (open, write, fsync). Every other call passes. */
long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(arguments, long);
    va_end(arguments);
    static long (*real)(long, ...);
    if (!real)
        real = next("syscall");
    /* The raw forms are matched by family under their own log names. A raw fdatasync is logged as
       "syscall(fsync)", so a rule naming "fdatasync" does not match it, while "fsync" or
       "syscall(fsync)" does. */
    int action = 0;
    switch (number) {
    case SYS_openat:
        /* a[2] holds the openat flags, so a read-only raw open, like the flag file read, is never
           matched. */
        if (opensForWriting((int)a[2]))
            action = openFault("syscall(openat)", (int)a[0], (const char *)a[1], (int)a[2]);
        break;
    case SYS_write:
        action = descriptorFault("write", "syscall(write)", (int)a[0]);
        break;
    case SYS_pwrite64:
        action = descriptorFault("write", "syscall(pwrite64)", (int)a[0]);
        break;
    case SYS_fsync:
    case SYS_fdatasync:
        action = descriptorFault("fsync", "syscall(fsync)", (int)a[0]);
        break;
    default:
        break;
    }
    if (action)
        FAIL_WITH(action, -1);
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
