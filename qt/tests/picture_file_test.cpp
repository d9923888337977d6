#include "picture_file.h"

#include "bmp_writer.h"

#include "bmp_reader.h"
#include "gui_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

namespace tamrin {
namespace {

using test::DecodeBmp;
using test::InTemporaryDirectory;
using test::ReadBmpFile;

// Every pixel different, so that a swapped channel, a row out of place or a lost column shows.
PixelBuffer Pattern(int width, int height) {
    PixelBuffer picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, RGB(x * 5, y * 7, (x + y) * 3));
    return picture;
}

// An odd width, so that every row needs padding: 47 * 3 = 141 bytes, padded to 144.
TEST(PictureFile, EncodesAStandard24BitBottomUpBitmapThatDecodesToThePixels) {
    const PixelBuffer picture = Pattern(47, 33);
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);

    std::string error;
    const auto bmp = DecodeBmp(bytes, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->bitsPerPixel, 24);
    EXPECT_EQ(bmp->compression, 0u);
    EXPECT_EQ(bmp->infoHeaderSize, 40u);
    EXPECT_EQ(bmp->pixelOffset, 14u + 40u);
    EXPECT_EQ(bmp->storedHeight, 33);  // bottom-up
    EXPECT_EQ(bmp->fileSize, std::uint32_t(bytes.size()));
    EXPECT_EQ(bytes.size(), 14 + 40 + 144 * 33);
    EXPECT_TRUE(test::SamePixels(test::ToPixelBuffer(*bmp), picture));
}

// The files the programs wrote with Qt's image writer on a 96-dpi screen stay byte for byte what
// they were: the same headers, the same padding, the same order of the channels.
TEST(PictureFile, HasTheBytesOfQtsBmpWriterAtNinetySixDotsPerInch) {
    for (const auto& [width, height] : {std::pair{47, 33}, std::pair{1, 1}, std::pair{64, 2}}) {
        const PixelBuffer picture = Pattern(width, height);
        QImage image(reinterpret_cast<const uchar*>(picture.Bits()), width, height,
                     picture.BytesPerLine(), QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        QByteArray qtBytes;
        QBuffer buffer(&qtBytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(image));

        const std::vector<std::uint8_t> ours = EncodeBmp(picture);
        EXPECT_EQ(ours, std::vector<std::uint8_t>(qtBytes.begin(), qtBytes.end()))
            << width << " x " << height;
    }
}

TEST(PictureFile, SavesInTheCurrentDirectoryAndReplacesAnOldFile) {
    InTemporaryDirectory dir;
    {
        QFile old(QStringLiteral("F_0,5.bmp"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, unrelated file");
    }
    const PixelBuffer picture = Pattern(47, 33);
    SavePictureToFile(picture, QStringLiteral("F_0,5.bmp"));

    std::string error;
    const auto bmp = ReadBmpFile((dir.Path() + QStringLiteral("/F_0,5.bmp")).toStdString(), &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_TRUE(test::SamePixels(test::ToPixelBuffer(*bmp), picture));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_0,5.bmp")}) << "no temporary file left";
}

// A name that would reach another directory, or that the system cannot take whole, names no
// file here; where the path would lead exists, so that a write there would succeed.
TEST(PictureFile, RefusesNamesThatLeaveTheCurrentDirectory) {
    struct Case {
        QString fileName;
        QString shownName;
    };
    const Case cases[] = {
        {QStringLiteral("F_a/b.bmp"), QStringLiteral("F_a/b.bmp")},
        {QStringLiteral("F_../x.bmp"), QStringLiteral("F_../x.bmp")},
        {QStringLiteral("F_a\\b.bmp"), QStringLiteral("F_a\\b.bmp")},
        {QStringLiteral("F_a") + QChar(u'\0') + QStringLiteral("b.bmp"),
         QStringLiteral("F_a\u2400b.bmp")},
        // No UTF-8 form: it would become U+FFFD and name the file of that text instead.
        {QStringLiteral("F_a") + QChar(0xD800) + QStringLiteral("b.bmp"),
         QStringLiteral("F_a?b.bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownName.toStdString());
        InTemporaryDirectory dir;
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_a")));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_..")));
        try {
            SavePictureToFile(Pattern(4, 4), c.fileName);
            ADD_FAILURE() << "no error";
        } catch (const FileCreateError& error) {
            const QString text = QString::fromStdString(error.what());
            EXPECT_TRUE(text.contains(QStringLiteral("Cannot create file \"\u2068") + c.shownName +
                                      QStringLiteral("\u2069\"")))
                << error.what();
            EXPECT_TRUE(text.contains(QStringLiteral("cannot hold"))) << error.what();
        }
        EXPECT_EQ(dir.Files(), QStringList{});
        EXPECT_FALSE(QFile::exists(dir.Path() + QStringLiteral("/../x.bmp")));
    }
}

TEST(PictureFile, ReportsWhyAFileCannotBeCreatedAndLeavesNothingBehind) {
    struct Case {
        QString fileName;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("F_dir.bmp"), QStringLiteral("directory")},
        {QStringLiteral("F_") + QString(300, u'9') + QStringLiteral(".bmp"),
         QStringLiteral("too long")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        InTemporaryDirectory dir;
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_dir.bmp")));
        try {
            SavePictureToFile(Pattern(4, 4), c.fileName);
            ADD_FAILURE() << "no error";
        } catch (const FileCreateError& error) {
            const QString text = QString::fromStdString(error.what());
            EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot create file \"\u2068") + c.fileName))
                << error.what();
            EXPECT_TRUE(text.contains(c.reason, Qt::CaseInsensitive)) << error.what();
        }
        EXPECT_EQ(dir.Files(), QStringList{});
    }
}

// The file is written under a name of its own first; that name must not cost the picture's
// name any of the 255 bytes a name may have.
TEST(PictureFile, SavesUnderTheLongestNameTheSystemTakes) {
    InTemporaryDirectory dir;
    const QString longest = QStringLiteral("F_") + QString(249, u'a') + QStringLiteral(".bmp");
    ASSERT_EQ(QFile::encodeName(longest).size(), 255);
    SavePictureToFile(Pattern(4, 4), longest);
    EXPECT_EQ(dir.Files(), QStringList{longest});
}

// A new picture is readable by others as any new file is (0666 less the umask); one that
// replaces a file keeps that file's permissions.
TEST(PictureFile, GetsTheUsualPermissionsOrThoseOfTheFileItReplaces) {
    InTemporaryDirectory dir;
    const mode_t umaskBefore = umask(022);
    SavePictureToFile(Pattern(4, 4), QStringLiteral("F_new.bmp"));
    {
        QFile old(QStringLiteral("F_old.bmp"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(chmod("F_old.bmp", 0604), 0);
    SavePictureToFile(Pattern(4, 4), QStringLiteral("F_old.bmp"));
    umask(umaskBefore);

    struct stat created {};
    struct stat replaced {};
    ASSERT_EQ(stat("F_new.bmp", &created), 0);
    ASSERT_EQ(stat("F_old.bmp", &replaced), 0);
    EXPECT_EQ(created.st_mode & 07777, 0644u);
    EXPECT_EQ(replaced.st_mode & 07777, 0604u);
}

// A symbolic link of the picture's name is replaced by the picture: the write cannot be led to
// another file.
TEST(PictureFile, ReplacesASymbolicLinkOfItsNameInsteadOfWritingWhereItPoints) {
    InTemporaryDirectory dir;
    {
        QFile elsewhere(QStringLiteral("elsewhere"));
        ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
        elsewhere.write("not a picture");
    }
    ASSERT_EQ(symlink("elsewhere", "F_1.bmp"), 0);
    SavePictureToFile(Pattern(4, 4), QStringLiteral("F_1.bmp"));

    struct stat link {};
    ASSERT_EQ(lstat("F_1.bmp", &link), 0);
    EXPECT_TRUE(S_ISREG(link.st_mode));
    QFile elsewhere(QStringLiteral("elsewhere"));
    ASSERT_TRUE(elsewhere.open(QIODevice::ReadOnly));
    EXPECT_EQ(elsewhere.readAll(), QByteArray("not a picture"));
}

QByteArray Contents(const char* path) {
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write that really fails half-way (the file-size limit is reached) is reported with the
// system's reason and leaves the old picture whole; the program goes on. Root ignores
// permission bits, but not this limit. SIGXFSZ keeps its default action, which would end the
// program. In a child process, so that the limit stays there.
TEST(PictureFile, AWriteBeyondTheFileSizeLimitIsReportedAndLeavesTheOldPictureAsItWas) {
    InTemporaryDirectory dir;
    const PixelBuffer old = Pattern(47, 33);
    SavePictureToFile(old, QStringLiteral("F_1.bmp"));

    const test::ChildOutcome child = test::InChild([]() -> std::string {
        test::DefaultFileSizeSignal();
        const rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no file-size limit";
        try {
            SavePictureToFile(Pattern(640, 480), QStringLiteral("F_1.bmp"));
            return "no error";
        } catch (const FileCreateError& error) {
            // The reason the system gave, not Qt's "Unknown error".
            if (std::string(error.what()) != "Cannot create file \"\u2068F_1.bmp\u2069\". File too large")
                return error.what();
        }
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        if (sigismember(&blocked, SIGXFSZ))
            return "SIGXFSZ left blocked";
        return {};
    });
    ASSERT_FALSE(WIFSIGNALED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(child.report, "");

    std::string error;
    const auto bmp = ReadBmpFile((dir.Path() + QStringLiteral("/F_1.bmp")).toStdString(), &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_TRUE(test::SamePixels(test::ToPixelBuffer(*bmp), old));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")}) << "nothing left behind";
}

// A picture its owner has write-protected (mode 0444) is not replaced, though the directory
// would let the rename replace it: the save is refused as a program writing the file in place
// is refused. Root may write any file, so this runs as an unprivileged user in a child process.
// The same file made writable again is replaced: the refusal was the protection's.
TEST(PictureFile, AWriteProtectedPictureIsRefusedAndLeftAsItWas) {
    InTemporaryDirectory dir;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(QFile::encodeName(dir.Path()).constData(), test::kNobody, test::kNobody),
                  0);
    }
    const test::ChildOutcome child = test::InChild([root]() -> std::string {
        if (root && !test::BecomeNobody())
            return "skip: cannot become an unprivileged user here";
        SavePictureToFile(Pattern(4, 4), QStringLiteral("F_x.bmp"));
        if (chmod("F_x.bmp", 0444) != 0)
            return "chmod failed";
        const QByteArray before = Contents("F_x.bmp");
        try {
            SavePictureToFile(Pattern(47, 33), QStringLiteral("F_x.bmp"));
            return "the write-protected file was replaced";
        } catch (const FileCreateError& error) {
            if (std::string(error.what()) != "Cannot create file \"\u2068F_x.bmp\u2069\". Permission denied")
                return error.what();
        }
        struct stat after {};
        if (stat("F_x.bmp", &after) != 0 || (after.st_mode & 07777) != 0444)
            return "the file's mode changed";
        if (Contents("F_x.bmp") != before)
            return "the file's bytes changed";

        if (chmod("F_x.bmp", 0644) != 0)
            return "chmod failed";
        SavePictureToFile(Pattern(47, 33), QStringLiteral("F_x.bmp"));
        if (Contents("F_x.bmp") == before)
            return "the writable file was not replaced";
        return {};
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    if (child.report.starts_with("skip: "))
        GTEST_SKIP() << child.report;
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_x.bmp")}) << "nothing left behind";
}

// Ends the process, as a kill would, when it calls write with at least minCount bytes.
bool KillAtLargeWrite(std::uint32_t minCount) {
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The count's low 32 bits; on these little-endian machines they come first.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, minCount, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{std::uint16_t(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The process is killed in the middle of writing a new picture: the old picture stays whole
// and nothing else is left in the directory, because the new file has no name until it is
// complete. (Where the file system has no unnamed files, a hidden .part file would stay.)
TEST(PictureFile, AProcessKilledWhileWritingLeavesTheOldPictureAndNothingElse) {
    InTemporaryDirectory dir;
    const int probe = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "no unnamed files on this file system: " << std::strerror(errno);
    close(probe);
    const PixelBuffer old = Pattern(47, 33);
    SavePictureToFile(old, QStringLiteral("F_1.bmp"));
    const QByteArray before = Contents("F_1.bmp");

    const test::ChildOutcome child = test::InChild([]() -> std::string {
        if (!KillAtLargeWrite(256 * 1024))
            return "skip: cannot filter system calls here";
        SavePictureToFile(Pattern(640, 480), QStringLiteral("F_1.bmp"));  // 921,654 bytes
        return "not killed";
    });
    if (child.report.starts_with("skip: "))
        GTEST_SKIP() << child.report;
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.report;
    EXPECT_EQ(WTERMSIG(child.status), SIGSYS);
    EXPECT_EQ(Contents("F_1.bmp"), before);
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")}) << "nothing left behind";
}

}  // namespace
}  // namespace tamrin
