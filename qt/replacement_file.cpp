#include "replacement_file.h"

#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrin {

namespace {

constexpr int kNameAttempts = 16;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray RandomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray letters(8, 'a');
    for (char& letter : letters)
        letter = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return letters;
}

QByteArray TemporaryName() {
    return ".F_" + RandomLetters() + ".part";
}

// Tries fresh temporary names until take(name) creates a file under one, and keeps that name in
// taken; a name someone else already has is passed over, any other failure is the answer.
template <typename Take>
QString TakeTemporaryName(QByteArray& taken, Take take) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = TemporaryName();
        if (take(name)) {
            taken = name;
            return {};
        }
        if (errno != EEXIST)
            return SystemReason(errno);
    }
    return SystemReason(EEXIST);
}

// An old regular file is replaced only if this process could open it for writing: the same
// question a program that overwrites in place asks, answered by the kernel with every rule it
// has (mode bits for the effective ids, ACLs, read-only mounts, the immutable flag). No
// truncation, so the file is untouched; non-blocking, so that a lease another process holds
// refuses the write instead of stalling it.
QString WhyNotReplaceable(const QByteArray& fileName) {
    struct stat old {};
    if (::lstat(fileName.constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return {};
    const int fd =
        ::open(fileName.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    ::close(fd);
    return {};
}

void CopyPermissions(int fd, const QByteArray& fileName) {
    struct stat old {};
    if (::stat(fileName.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 0777);  // no set-id bits
}

// While it lives, a write beyond the file-size limit fails with EFBIG ("File too large")
// instead of ending the process: SIGXFSZ, whose default action is to end it, is blocked in
// this thread, and one raised meanwhile is taken off again before it is unblocked.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &before_);
    }
    ~FileSizeSignalHeld() {
        if (sigismember(&before_, SIGXFSZ))
            return;  // blocked by the caller, who handles it
        constexpr timespec kNoWait{};
        while (sigtimedwait(&signal_, nullptr, &kNoWait) == SIGXFSZ) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_{};
    sigset_t before_{};
};

}  // namespace

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporaryName_.isEmpty())
        ::unlink(temporaryName_.constData());
}

QString ReplacementFile::Create(const QByteArray& fileName) {
    if (QString why = WhyNotReplaceable(fileName); !why.isEmpty())
        return why;
    fileName_ = fileName;
    const QString failure = naming_ == Naming::UnnamedWherePossible ? OpenUnnamed() : OpenNamed();
    if (failure.isEmpty())
        CopyPermissions(fd_, fileName_);
    return failure;
}

// An unnamed file can be given a name only through /proc (linkat with AT_EMPTY_PATH needs a
// capability); without /proc, or where the file system has no unnamed files, the file is named.
QString ReplacementFile::OpenUnnamed() {
    if (::access("/proc/self/fd", X_OK) != 0)
        return OpenNamed();
    fd_ = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        return {};
    // EISDIR: a kernel that knows no O_TMPFILE reads it as O_DIRECTORY.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return OpenNamed();
    return SystemReason(errno);
}

QString ReplacementFile::OpenNamed() {
    return TakeTemporaryName(temporaryName_, [this](const QByteArray& name) {
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    });
}

// A write can stop short (a file-size limit, a full disk); only writing the rest brings out
// the system's reason.
QString ReplacementFile::Write(const QByteArray& bytes) {
    const FileSizeSignalHeld held;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count =
            ::write(fd_, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return SystemReason(count < 0 ? errno : EIO);
        written += count;
    }
    return {};
}

// rename cannot take an unnamed file: it is linked under a name of its own first, for the
// moment until the rename.
QString ReplacementFile::LinkUnderTemporaryName() {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    return TakeTemporaryName(temporaryName_, [&self](const QByteArray& name) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    });
}

// No sync to disk first: it would take longer than the write itself, and a picture can be
// drawn again from its text. The rename alone keeps the old file or the new one, whole.
QString ReplacementFile::Commit() {
    if (temporaryName_.isEmpty()) {
        if (QString failure = LinkUnderTemporaryName(); !failure.isEmpty())
            return failure;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return SystemReason(errno);
    if (::rename(temporaryName_.constData(), fileName_.constData()) != 0)
        return SystemReason(errno);
    temporaryName_.clear();
    return {};
}

}  // namespace tamrin
