#include "replacement_file.h"

#include "gui_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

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

// Both ways of naming the new file: unnamed until complete (here, where the file system has
// unnamed files) and the hidden name from the start that serves where it has not.
struct NamingCase {
    const char* what;
    Naming naming;
};
const NamingCase kNamings[] = {{"unnamed until complete", Naming::UnnamedWherePossible},
                               {"named throughout", Naming::NamedThroughout}};

// While the new file is written the old one is as it was; only the unnamed way leaves the
// directory without an entry for the new file. Commit puts it in the old one's place with the
// old one's permissions, and nothing else stays.
TEST(ReplacementFile, TakesTheOldFilesPlaceAndPermissionsOnlyOnCommit) {
    for (const NamingCase& c : kNamings) {
        SCOPED_TRACE(c.what);
        InTemporaryDirectory dir;
        WriteFile(QStringLiteral("F_1.bmp"), "old");
        ASSERT_EQ(chmod("F_1.bmp", 0604), 0);

        ReplacementFile file(c.naming);
        ASSERT_EQ(file.Create("F_1.bmp"), QString());
        ASSERT_EQ(file.Write("new bytes"), QString());
        EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("old"));
        if (c.naming == Naming::NamedThroughout) {
            EXPECT_FALSE(file.Unnamed());
            EXPECT_EQ(dir.Files().size(), 2);
        } else if (file.Unnamed()) {
            EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
        }

        ASSERT_EQ(file.Commit(), QString());
        EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("new bytes"));
        EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
        struct stat replaced {};
        ASSERT_EQ(stat("F_1.bmp", &replaced), 0);
        EXPECT_EQ(replaced.st_mode & 07777, 0604u);
    }
}

// Given up before Commit (a write failed), whichever way it was named: the old file as it was
// and nothing else.
TEST(ReplacementFile, LeavesNothingWhenGivenUp) {
    for (const NamingCase& c : kNamings) {
        SCOPED_TRACE(c.what);
        InTemporaryDirectory dir;
        WriteFile(QStringLiteral("F_1.bmp"), "old");
        {
            ReplacementFile file(c.naming);
            ASSERT_EQ(file.Create("F_1.bmp"), QString());
            ASSERT_EQ(file.Write("half"), QString());
        }
        EXPECT_EQ(Contents(QStringLiteral("F_1.bmp")), QByteArray("old"));
        EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
    }
}

// Beyond the file-size limit, with SIGXFSZ at its default action, each way reports the
// system's reason and the process goes on. In a child process, so that the limit stays there.
TEST(ReplacementFile, ReportsTheFileSizeLimitWithoutEndingTheProcess) {
    for (const NamingCase& c : kNamings) {
        SCOPED_TRACE(c.what);
        InTemporaryDirectory dir;
        const test::ChildOutcome child = test::InChild([&c]() -> std::string {
            test::DefaultFileSizeSignal();
            const rlimit limit{1024, 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no file-size limit";
            ReplacementFile file(c.naming);
            if (const QString failure = file.Create("F_1.bmp"); !failure.isEmpty())
                return failure.toStdString();
            const QString failure = file.Write(QByteArray(4096, 'x'));
            return failure == QStringLiteral("File too large") ? std::string()
                                                               : "reason: " + failure.toStdString();
        });
        ASSERT_FALSE(WIFSIGNALED(child.status)) << "ended by signal " << WTERMSIG(child.status);
        EXPECT_EQ(child.report, "");
        EXPECT_EQ(dir.Files(), QStringList{}) << "nothing left behind";
    }
}

}  // namespace
}  // namespace tamrin
