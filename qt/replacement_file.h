#pragma once

// A new file that takes the place of a file of the current directory whole or not at all.
// Its bytes go to a file of its own, which replaces the old one by a rename once complete, so
// a failure half-way leaves the old file as it was, and a symbolic link of that name is
// replaced rather than followed. Where the file system allows, that file has no name until it
// is complete: a process that dies while writing leaves nothing behind. Elsewhere it has a
// hidden name of its own (".F_*.part"), removed again unless the replacement succeeds.
//
// Permissions: the new file has the old one's (without set-id bits), or the usual ones for a
// new file (0666 less the umask). An old regular file that this process may not open for
// writing (write-protected, on a read-only mount, immutable) is not replaced: the directory
// would allow the rename, but the file's own protection says no.

#include <QByteArray>
#include <QString>

namespace tamrin {

class ReplacementFile {
public:
    enum class Naming {
        UnnamedWherePossible,  // named only once complete, where the file system allows it
        NamedThroughout,       // under a hidden name of its own from the start
    };

    explicit ReplacementFile(Naming naming = Naming::UnnamedWherePossible) : naming_(naming) {}
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Each returns an empty string, or the system's reason for the failure.
    QString Create(const QByteArray& fileName);
    QString Write(const QByteArray& bytes);
    // Puts the complete file in the place of fileName (the name given to Create).
    QString Commit();

    // Whether the file being written has no directory entry yet.
    bool Unnamed() const { return fd_ >= 0 && temporaryName_.isEmpty(); }

private:
    QString OpenUnnamed();
    QString OpenNamed();
    QString LinkUnderTemporaryName();

    Naming naming_;
    QByteArray fileName_;
    QByteArray temporaryName_;  // removed again unless renamed
    int fd_ = -1;
};

}  // namespace tamrin
