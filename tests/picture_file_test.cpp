#include "picture_file.h"

#include "bmp_reader.h"
#include "gui_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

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

std::vector<std::uint8_t> Bytes(const QByteArray& data) {
    return {data.begin(), data.end()};
}

// An odd width, so that every row needs padding: 47 * 3 = 141 bytes, padded to 144.
TEST(PictureFile, EncodesAStandard24BitBottomUpBitmapThatDecodesToThePixels) {
    const PixelBuffer picture = Pattern(47, 33);
    const QByteArray bytes = EncodeBmp(picture);

    std::string error;
    const auto bmp = DecodeBmp(Bytes(bytes), &error);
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
            EXPECT_TRUE(text.contains(QStringLiteral("Cannot create file \"") + c.shownName + u'"'))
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
            EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot create file \"") + c.fileName))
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

// A write that really fails half-way (the file-size limit is reached) must leave the old
// picture whole. Root ignores permission bits, but not this limit. In a child process, so that
// the limit stays there.
TEST(PictureFile, AFailedWriteLeavesTheOldPictureAsItWas) {
    InTemporaryDirectory dir;
    const PixelBuffer old = Pattern(47, 33);
    SavePictureToFile(old, QStringLiteral("F_1.bmp"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int status = 2;
        try {
            SavePictureToFile(Pattern(640, 480), QStringLiteral("F_1.bmp"));
            status = 0;
        } catch (const FileCreateError& error) {
            // The reason the system gave, not Qt's "Unknown error".
            status = QString::fromStdString(error.what()).contains(u"File too large") ? 1 : 3;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write should have failed with its reason";

    std::string error;
    const auto bmp = ReadBmpFile((dir.Path() + QStringLiteral("/F_1.bmp")).toStdString(), &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_TRUE(test::SamePixels(test::ToPixelBuffer(*bmp), old));
    EXPECT_EQ(dir.Files(), QStringList{QStringLiteral("F_1.bmp")});
}

}  // namespace
}  // namespace tamrin
