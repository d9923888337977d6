#include "replacement_file.h"

#include "gui_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrin {
namespace {

using Naming = ReplacementFile::Naming;
using test::InTemporaryDirectory;

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Whether this file system gives this process unnamed files that can be named later, asked
// of the kernel directly rather than of the code under test: an unnamed file in the current
// directory, and /proc to name it through.
bool FileSystemHasUnnamedFiles() {
    const int probe = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        return false;
    close(probe);
    return access("/proc/self/fd", X_OK) == 0;
}

// Both ways of naming the new file: unnamed until complete where the file system has unnamed
// files (named from the start where it has not), and the hidden name from the start.
struct NamingCase {
    const char* name;
    Naming naming;
};
void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplacementFileTest : public testing::TestWithParam<NamingCase> {
protected:
    // While the file is written, whether it has no directory entry: as the kernel allows for
    // the unnamed way, never for the named one.
    static bool UnnamedWhileWritten() {
        return GetParam().naming == Naming::UnnamedWherePossible && FileSystemHasUnnamedFiles();
    }
};

// While the new file is written the old one is as it was; only the unnamed way leaves the
// directory without an entry for the new file. Commit puts it in the old one's place with the
// old one's permissions, and nothing else stays.
TEST_P(ReplacementFileTest, TakesTheOldFilesPlaceAndPermissionsOnlyOnCommit) {
    InTemporaryDirectory dir;
    const bool unnamed = UnnamedWhileWritten();
    WriteFile(QStringLiteral("F_1.bmp"), "old");
    ASSERT_EQ(chmod("F_1.bmp", 0604), 0);

    ReplacementFile file(GetParam().naming);
    ASSERT_EQ(file.Create("F_1.bmp"), QString());
    ASSERT_EQ(file.Write("new bytes"), QString());
    EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("old"));
    EXPECT_EQ(file.Unnamed(), unnamed);
    EXPECT_EQ(dir.Files().size(), unnamed ? 1 : 2) << dir.Files().join(u' ').toStdString();
    EXPECT_TRUE(dir.Files().contains(QStringLiteral("F_1.bmp")));

    ASSERT_EQ(file.Commit(), QString());
    EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("new bytes"));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
    struct stat replaced {};
    ASSERT_EQ(stat("F_1.bmp", &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, 0604u);
}

// Given up before Commit (a write failed), whichever way it was named: the old file as it was
// and nothing else.
TEST_P(ReplacementFileTest, LeavesNothingWhenGivenUp) {
    InTemporaryDirectory dir;
    WriteFile(QStringLiteral("F_1.bmp"), "old");
    {
        ReplacementFile file(GetParam().naming);
        ASSERT_EQ(file.Create("F_1.bmp"), QString());
        ASSERT_EQ(file.Write("half"), QString());
        EXPECT_EQ(file.Unnamed(), UnnamedWhileWritten());
    }
    EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("old"));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
}

// Beyond the file-size limit, with SIGXFSZ at its default action, each way reports the
// system's reason and the process goes on. In a child process, so that the limit stays there.
TEST_P(ReplacementFileTest, ReportsTheFileSizeLimitWithoutEndingTheProcess) {
    InTemporaryDirectory dir;
    const Naming naming = GetParam().naming;
    const bool unnamed = UnnamedWhileWritten();
    const test::ChildOutcome child = test::InChild([naming, unnamed]() -> std::string {
        test::DefaultFileSizeSignal();
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no file-size limit";
        ReplacementFile file(naming);
        if (const QString failure = file.Create("F_1.bmp"); !failure.isEmpty())
            return failure.toStdString();
        if (file.Unnamed() != unnamed)
            return unnamed ? "named, though the file system has unnamed files" : "unnamed";
        const QString failure = file.Write(QByteArray(4096, 'x'));
        return failure == QStringLiteral("File too large") ? std::string()
                                                           : "reason: " + failure.toStdString();
    });
    ASSERT_FALSE(WIFSIGNALED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(dir.Files(), QStringList{}) << "nothing left behind";
}

INSTANTIATE_TEST_SUITE_P(
    BothNamings, ReplacementFileTest,
    testing::Values(NamingCase{"UnnamedWherePossible", Naming::UnnamedWherePossible},
                    NamingCase{"NamedThroughout", Naming::NamedThroughout}),
    [](const testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamrin
