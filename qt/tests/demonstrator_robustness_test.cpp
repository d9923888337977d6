// Tamrin under hostile input and faults: texts of every kind in the edit, writes that really
// fail, windows too small for the figure, resizes and close requests during a run, many runs
// and nested ones.

#include "demonstrator_form.h"

#include "application.h"
#include "canvas.h"
#include "composition.h"
#include "figure.h"
#include "gui_support.h"
#include "memory_use.h"

#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

namespace tamrin {
namespace {

using demonstrator::TFrmMain;
using test::FrameScript;
using test::FramesOfFullRun;
using test::SamePixels;

using test::kScreenHeight;
using test::kScreenWidth;

using test::DrawComposition;

void DrawComposition(double h, PixelBuffer& picture) {
    DrawComposition(ComputeFigureLayout(kScreenWidth, kScreenHeight, h), h, picture);
}

// The picture of a program's first run: its composition on a new white bitmap.
PixelBuffer FirstPicture(int width, int height, const FigureLayout& layout, double h) {
    PixelBuffer picture(width, height, clWhite);
    DrawComposition(layout, h, picture);
    return picture;
}

// The same on the whole screen, laid out for it.
PixelBuffer FirstPicture(double h) {
    return FirstPicture(kScreenWidth, kScreenHeight,
                        ComputeFigureLayout(kScreenWidth, kScreenHeight, h), h);
}

std::optional<PixelBuffer> ReadPicture(const QString& path, std::string* error) {
    const auto bmp = test::ReadBmpFile(path.toStdString(), error);
    if (!bmp)
        return std::nullopt;
    return test::ToPixelBuffer(*bmp);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and directory below root, relative to it; directories end in "/".
QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QString entry = base.relativeFilePath(it.filePath());
        entries << (it.fileInfo().isDir() ? entry + u'/' : entry);
    }
    entries.sort();
    return entries;
}

// A scratch tree: the program's current directory is work/ inside it, next to other.txt.
class DemonstratorRobustnessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.Path()).mkdir(QStringLiteral("work")));
        QFile other(root.Path() + QStringLiteral("/other.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        work = root.Path() + QStringLiteral("/work");
        ASSERT_TRUE(QDir::setCurrent(work));

        Application().OnException = [this](const std::exception& error) { errors << error.what(); };
        form = MakeForm();
        script = std::make_unique<FrameScript>(*form);
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*form));
        QCoreApplication::processEvents();
    }
    void TearDown() override { Application().OnException = nullptr; }

    static std::unique_ptr<TFrmMain> MakeForm() {
        auto made = std::make_unique<TFrmMain>();
        return made;
    }

    // Puts the text into the edit, as a paste would, and presses Enter; returns when the run
    // has ended.
    static void Enter(TFrmMain& window, const QString& text) {
        window.Edit1->setFocus();
        window.Edit1->setText(text);
        QTest::keyClick(window.Edit1, Qt::Key_Return);
    }
    void Enter(const QString& text) { Enter(*form, text); }

    // The same, but Esc ends the run after its first frame: for cases where only the ending
    // matters. The final picture does not depend on the frames drawn.
    void EnterAndStop(const QString& text) {
        script->At(script->Frames(),
                   [this] { test::PostKey(*form, Qt::Key_Escape, QStringLiteral("\x1b")); });
        Enter(text);
    }

    QString Here(const QString& name) const { return work + u'/' + name; }

    test::InTemporaryDirectory root;
    QString work;
    std::unique_ptr<TFrmMain> form;
    std::unique_ptr<FrameScript> script;
    QStringList errors;
};

enum class Outcome { Written, Refused, Overflow };

struct TextCase {
    const char* what;
    QString text;
    double h;  // the offset the run draws with
    Outcome outcome = Outcome::Written;
    QString reason = {};  // part of the error's text
};

// Each text gives its picture in the current directory, named after the text, or one clear
// error and no file; nothing ever appears anywhere else, and nothing is left behind.
TEST_F(DemonstratorRobustnessTest, EveryTextGivesAPictureHereOrAClearErrorAndNothingElsewhere) {
    // Where a path through them would lead exists, so that such a write would have succeeded.
    for (const char* dir : {"F_a", "F_..", "F_", "F_\u0430"})
        ASSERT_TRUE(QDir(work).mkdir(QString::fromUtf8(dir)));
    const QString outside = QDir::cleanPath(root.Path() + QStringLiteral("/.."));
    const auto strays = [&] {
        return QDir(outside).entryList(
            {QStringLiteral("F_*"), QStringLiteral("x.bmp"), QStringLiteral("b.bmp")},
            QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    const QStringList straysBefore = strays();
    const QChar high(0xD800);
    const QChar low(0xDC00);

    const TextCase cases[] = {
        {"empty", QString(), 0},
        {"two dots", QStringLiteral(".."), 0},
        {"one dot", QStringLiteral("."), 0},
        {"spaces only", QStringLiteral("   "), 0},
        {"a sign only", QStringLiteral("-"), 0},
        {"control characters", QStringLiteral("\t\n\r\x01\x1b\x7f"), 0},
        {"Cyrillic", QStringLiteral("эллипс"), 0},
        {"Chinese", QStringLiteral("椭圆"), 0},
        {"Hebrew, right to left", QStringLiteral("אליפסה"), 0},
        {"beyond the BMP, a surrogate pair", QStringLiteral("\U0001F642"), 0},
        {"combining accent", QStringLiteral("e\u0301"), 0},
        {"bidirectional override", QStringLiteral("\u202Ex"), 0},
        {"slash look-alikes", QStringLiteral("a\u2215b\uFF0Fc"), 0},
        {"the longest name, 255 bytes", QStringLiteral("a").repeated(249), 0},
        {"the longest Cyrillic name, 255 bytes",
         QStringLiteral("a") + QStringLiteral("ж").repeated(124), 0},
        {"offset with a comma", QStringLiteral("0,5"), 0.5},
        {"offset with leading spaces", QStringLiteral("  -0.25"), -0.25},
        {"offset near -1", QStringLiteral("-0,999"), -0.999},
        {"offset just below 1", QStringLiteral("0.9999999999"), 0.9999999999},
        {"offset of 1", QStringLiteral("1"), 0},
        {"offset below the smallest double", QStringLiteral("1e-400"), 0},
        {"trailing space", QStringLiteral("0.5 "), 0},
        {"two commas", QStringLiteral("0,5,5"), 0},
        {"nan", QStringLiteral("nan"), 0},
        {"inf", QStringLiteral("-inf"), 0},
        {"hexadecimal", QStringLiteral("0x1p-1"), 0},
        {"Arabic-Indic digits", QStringLiteral("٠٫٥"), 0},
        {"Unicode minus", QStringLiteral("\u22120.5"), 0},

        {"slash", QStringLiteral("a/b"), 0, Outcome::Refused, QStringLiteral("cannot hold")},
        {"up and out", QStringLiteral("/../../x"), 0, Outcome::Refused,
         QStringLiteral("cannot hold")},
        {"into a directory that exists", QStringLiteral("\u0430/b"), 0, Outcome::Refused,
         QStringLiteral("cannot hold")},
        {"absolute path", QStringLiteral("/tmp/x"), 0, Outcome::Refused,
         QStringLiteral("cannot hold")},
        {"backslash", QStringLiteral("a\\b"), 0, Outcome::Refused, QStringLiteral("cannot hold")},
        {"NUL", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), 0, Outcome::Refused,
         QStringLiteral("cannot hold")},
        {"lone high surrogate", QStringLiteral("a") + high + QStringLiteral("b"), 0,
         Outcome::Refused, QStringLiteral("surrogate")},
        {"lone low surrogate", QString(low), 0, Outcome::Refused, QStringLiteral("surrogate")},
        {"surrogates the wrong way round", QString(low) + high, 0, Outcome::Refused,
         QStringLiteral("surrogate")},
        {"a name of 256 bytes", QStringLiteral("a").repeated(250), 0, Outcome::Refused,
         QStringLiteral("File name too long")},
        {"300 digits", QStringLiteral("9").repeated(300), 0, Outcome::Refused,
         QStringLiteral("File name too long")},
        {"150 Cyrillic letters", QStringLiteral("ж").repeated(150), 0, Outcome::Refused,
         QStringLiteral("File name too long")},
        {"more than the edit holds", QStringLiteral("x").repeated(40000), 0, Outcome::Refused,
         QStringLiteral("File name too long")},

        {"beyond a double", QStringLiteral("1e400"), 0, Outcome::Overflow,
         QStringLiteral("Floating point overflow")},
        {"400 digits", QStringLiteral("9").repeated(400), 0, Outcome::Overflow,
         QStringLiteral("Floating point overflow")},
    };

    PixelBuffer expected(kScreenWidth, kScreenHeight, clWhite);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        const QStringList before = Tree(root.Path());
        EnterAndStop(c.text);
        const QString text = form->Edit1->text();
        if (c.text.size() > 32767) {
            EXPECT_EQ(text.size(), 32767) << "cut to what the edit holds";
        }
        const QString name = QStringLiteral("F_") + text + QStringLiteral(".bmp");

        QStringList after = before;
        switch (c.outcome) {
            case Outcome::Written: {
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                DrawComposition(c.h, expected);
                std::string error;
                const auto picture = ReadPicture(Here(name), &error);
                ASSERT_TRUE(picture) << error;
                EXPECT_TRUE(SamePixels(*picture, expected));
                if (!after.contains(QStringLiteral("work/") + name))
                    after << QStringLiteral("work/") + name;
                after.sort();
                break;
            }
            case Outcome::Refused:
                DrawComposition(c.h, expected);
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot create file \"\u2068F_")))
                    << errors[0].left(200).toStdString();
                EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].left(200).toStdString();
                break;
            case Outcome::Overflow:
                EXPECT_EQ(errors, QStringList{c.reason});
                break;
        }
        EXPECT_TRUE(SamePixels(form->Image1.Picture(), expected)) << "what the run drew";
        EXPECT_EQ(Tree(root.Path()), after);
    }
    EXPECT_EQ(strays(), straysBefore) << "nothing written next to the scratch tree";
}

// Typed rather than pasted: the same texts reach the run by the keyboard.
TEST_F(DemonstratorRobustnessTest, TypedPathsAreRefusedLikePastedOnes) {
    for (const QString& text : {QStringLiteral("../x"), QStringLiteral("a/b")}) {
        SCOPED_TRACE(text.toStdString());
        errors.clear();
        const QStringList before = Tree(root.Path());
        form->Edit1->setFocus();
        form->Edit1->clear();
        script->At(script->Frames(),
                   [this] { test::PostKey(*form, Qt::Key_Escape, QStringLiteral("\x1b")); });
        QTest::keyClicks(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("cannot hold"))) << errors[0].toStdString();
        EXPECT_EQ(Tree(root.Path()), before);
    }
}

// Makes the next write of a picture fail for real; root ignores permission bits, but neither a
// file-size limit nor a full file system. "file-size limit": far below a picture's size.
// "full file system": a tmpfs of its own (in a mount namespace of this process) with room for
// the old picture, copied onto it, and not for another; it becomes the current directory.
// Returns how to lift the fault again, or nothing when it cannot be set up here.
std::optional<std::function<bool()>> InjectFault(const QString& fault, const QByteArray& old) {
    if (fault == QStringLiteral("file-size limit")) {
        test::DefaultFileSizeSignal();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        limit.rlim_cur = 64 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::nullopt;
        return [saved] { return setrlimit(RLIMIT_FSIZE, &saved) == 0; };
    }

    const QByteArray disk = QFile::encodeName(QDir::currentPath() + QStringLiteral("/disk"));
    const QByteArray size = "size=" + QByteArray::number(old.size() + 512 * 1024);
    if (!QDir().mkdir(QStringLiteral("disk")) || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tamrin-test", disk.constData(), "tmpfs", 0, size.constData()) != 0 ||
        !QDir::setCurrent(QFile::decodeName(disk)))
        return std::nullopt;
    QFile copy(QStringLiteral("F_0,5.bmp"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(old) != old.size() || !copy.flush())
        return std::nullopt;
    return
        [disk] { return mount(nullptr, disk.constData(), nullptr, MS_REMOUNT, "size=64m") == 0; };
}

// The half of the test below that runs in a process of its own, so that the fault stays there
// (a fork would inherit Qt's drawing threads as dead). The current directory holds the old
// picture F_0,5.bmp; TAMRIN_FAULT names the fault.
TEST(DemonstratorFaultChild, DISABLED_AWriteThatFailsThenOneThatDoesNot) {
    const QString fault = qEnvironmentVariable("TAMRIN_FAULT");
    const QByteArray old = Contents(QStringLiteral("F_0,5.bmp"));
    ASSERT_FALSE(old.isEmpty());
    const auto lift = InjectFault(fault, old);
    if (!lift)
        GTEST_SKIP() << "cannot make a " << fault.toStdString() << " here";

    QStringList errors;
    Application().OnException = [&](const std::exception& error) { errors << error.what(); };
    TFrmMain form;
    ASSERT_TRUE(test::ShowMaximizedAndActivate(form));
    QCoreApplication::processEvents();

    form.Edit1->setText(QStringLiteral("0,5"));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot create file \"\u2068F_0,5.bmp\u2069\". ")))
        << errors[0].toStdString();
    const QString reason = fault == QStringLiteral("file-size limit")
                               ? QStringLiteral("File too large")
                               : QStringLiteral("No space left on device");
    EXPECT_TRUE(errors[0].contains(reason)) << errors[0].toStdString();
    EXPECT_EQ(Contents(QStringLiteral("F_0,5.bmp")), old) << "the old picture is whole";
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("F_0,5.bmp")})
        << "nothing left behind";

    ASSERT_TRUE((*lift)());
    errors.clear();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    std::string error;
    const auto picture = ReadPicture(QStringLiteral("F_0,5.bmp"), &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_TRUE(SamePixels(*picture, FirstPicture(0.5)));
    Application().OnException = nullptr;
}

// F_0,5.bmp exists; a run whose write fails for real reports it and leaves that picture whole
// and nothing else behind; once the fault is lifted, the next run writes its picture.
TEST_F(DemonstratorRobustnessTest, AWriteThatReallyFailsReportsItAndLeavesTheOldPictureWhole) {
    // The old picture is another offset's, so that any change to it shows.
    EnterAndStop(QStringLiteral("0,3"));
    ASSERT_TRUE(errors.isEmpty());
    ASSERT_TRUE(
        QFile::rename(Here(QStringLiteral("F_0,3.bmp")), Here(QStringLiteral("F_0,5.bmp"))));
    const QByteArray old = Contents(Here(QStringLiteral("F_0,5.bmp")));

    for (const QString& fault :
         {QStringLiteral("file-size limit"), QStringLiteral("full file system")}) {
        SCOPED_TRACE(fault.toStdString());
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setWorkingDirectory(work);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAMRIN_FAULT"), fault);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=DemonstratorFaultChild.*")});
        ASSERT_TRUE(child.waitForFinished(100'000));
        const std::string output = child.readAll().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        ASSERT_EQ(child.exitCode(), 0) << output;
        if (output.find("[  SKIPPED ]") != std::string::npos) {
            ASSERT_EQ(fault, QStringLiteral("full file system")) << output;
            std::cout << "skipped: no tmpfs in a mount namespace of its own here\n";
            continue;
        }
        ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

        if (fault == QStringLiteral("file-size limit")) {
            // That child wrote here, once the fault was lifted.
            std::string error;
            const auto picture = ReadPicture(Here(QStringLiteral("F_0,5.bmp")), &error);
            ASSERT_TRUE(picture) << error;
            EXPECT_TRUE(SamePixels(*picture, FirstPicture(0.5)));
            QFile restore(Here(QStringLiteral("F_0,5.bmp")));
            ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(restore.write(old), old.size());
        }
    }
}

// With S = min(width, height) - 40 <= 0 the whole figure lies at coordinates <= 0: row 0 and
// column 0 are all of the surface it may touch. Nothing else changes, nothing crashes, and the
// picture of the run still comes out, at the window's size.
TEST_F(DemonstratorRobustnessTest, AWindowSmallerThanTheFigureDrawsOnlyWithinItsSurface) {
    const QSize sizes[] = {{39, 39}, {20, 30}, {1, 1}, {40, 40}, {300, 39}, {39, 300}, {41, 41}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        errors.clear();
        auto small = MakeForm();
        small->setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(test::ShowAndActivate(*small));
        QCoreApplication::processEvents();
        ASSERT_EQ(small->Width(), size.width());
        ASSERT_EQ(small->Height(), size.height());
        ASSERT_EQ(small->ClientWidth(), size.width());
        const FigureLayout layout = ComputeFigureLayout(size.width(), size.height(), 0.5);
        const PixelBuffer background = test::Copy(small->Framebuffer());

        QFile::remove(QStringLiteral("F_0,5.bmp"));
        Enter(*small, QStringLiteral("0,5"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        std::string error;
        const auto picture = ReadPicture(Here(QStringLiteral("F_0,5.bmp")), &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_TRUE(SamePixels(*picture, FirstPicture(size.width(), size.height(), layout, 0.5)));

        if (layout.S > 0)
            continue;
        const PixelBuffer& surface = small->Framebuffer();
        ASSERT_EQ(surface.Width(), size.width());
        EXPECT_EQ(test::CountChangedBeyondRowAndColumnZero(surface, background), 0);
        for (int y = 1; y < picture->Height(); ++y)
            for (int x = 1; x < picture->Width(); ++x)
                ASSERT_EQ(picture->Pixel(x, y), clWhite) << x << ", " << y;
    }
}

// The window changes size in the middle of a run: the run goes on with the layout it started
// with, clipped to the new surface, and its picture is made at the size the window has when
// the picture is first drawn.
TEST_F(DemonstratorRobustnessTest, AResizeDuringARunLeavesTheRunAndItsPictureWhole) {
    struct Step {
        int frame;
        QSize size;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QSize end;
    };
    const Case cases[] = {
        {"shrinks", {{100, {600, 400}}}, {600, 400}},
        {"below 40 pixels and back",
         {{100, {30, 20}}, {200, {kScreenWidth, kScreenHeight}}},
         {kScreenWidth, kScreenHeight}},
        {"past the screen", {{100, {1500, 1200}}}, {1500, 1200}},
    };
    const FigureLayout layout = ComputeFigureLayout(kScreenWidth, kScreenHeight, 0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        auto resized = MakeForm();
        FrameScript frames(*resized);
        ASSERT_TRUE(test::ShowMaximizedAndActivate(*resized));
        QCoreApplication::processEvents();
        for (const Step& step : c.steps)
            frames.At(step.frame, [&resized, step] { resized->resize(step.size); });
        QFile::remove(QStringLiteral("F_0,5.bmp"));
        Enter(*resized, QStringLiteral("0,5"));

        EXPECT_EQ(frames.Frames(), FramesOfFullRun());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(resized->ClientWidth(), c.end.width());
        EXPECT_EQ(resized->ClientHeight(), c.end.height());
        std::string error;
        const auto picture = ReadPicture(Here(QStringLiteral("F_0,5.bmp")), &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_TRUE(SamePixels(*picture, FirstPicture(c.end.width(), c.end.height(), layout, 0.5)));
    }
}

// The window manager's close button during a run is the exit button: the run and its picture
// finish, then the message loop ends. The close event goes to the window as the window system
// delivers it.
TEST_F(DemonstratorRobustnessTest, ACloseRequestDuringARunLetsTheRunAndItsPictureFinishThenQuits) {
    bool closed = false;
    script->At(50, [&] {
        QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
        closed = true;
    });
    QTimer::singleShot(0, form.get(), [&] { Enter(QStringLiteral("0,5")); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(script->Frames(), FramesOfFullRun());
    EXPECT_TRUE(form->isVisible()) << "the window stays until the program ends";
    std::string error;
    const auto picture = ReadPicture(Here(QStringLiteral("F_0,5.bmp")), &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_TRUE(SamePixels(*picture, FirstPicture(0.5)));
}

// The exit button during a run whose picture cannot be written: the error is still shown in
// its message box, and only once that is closed does the program end.
TEST_F(DemonstratorRobustnessTest, AFailedWriteAfterTheExitButtonIsShownBeforeTheProgramEnds) {
    Application().OnException = nullptr;  // the application's own message box
    test::MessageBoxCloser boxes;
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("F_0,5.bmp")));  // a directory: cannot be written
    script->At(50, [&] { test::PostClick(*form->Button2); });
    QTimer::singleShot(0, form.get(), [&] { Enter(QStringLiteral("0,5")); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_EQ(script->Frames(), FramesOfFullRun());
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("Cannot create file \"\u2068F_0,5.bmp\u2069\".")))
        << boxes.Texts()[0].toStdString();
    EXPECT_EQ(boxes.Titles(), QStringList{QStringLiteral("Tamrin")});
}

// Three runs, each started from inside the one before; the exit button in the innermost. Each
// run writes its picture (the name cannot be written, so every attempt shows as an error box),
// and the program ends after the outermost one.
TEST_F(DemonstratorRobustnessTest, ThreeNestedRunsEachReportTheirPictureThenTheProgramEnds) {
    Application().OnException = nullptr;
    test::MessageBoxCloser boxes;
    script->At(100, [&] { test::PostKey(*form, Qt::Key_Return, QStringLiteral("\r")); });
    script->At(200, [&] { test::PostKey(*form, Qt::Key_Return, QStringLiteral("\r")); });
    script->At(300, [&] { test::PostClick(*form->Button2); });
    QTimer::singleShot(0, form.get(), [&] { Enter(QStringLiteral("a/b")); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_EQ(script->Frames(), 201 + FramesOfFullRun());
    ASSERT_EQ(boxes.Texts().size(), 3);
    for (const QString& text : boxes.Texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot create file \"\u2068F_a/b.bmp\u2069\"")))
            << text.toStdString();
    EXPECT_TRUE(SamePixels(form->Image1.Picture(), FirstPicture(0)));
}

// Twenty full runs in a row: every picture right, and the memory in use after the fifth is
// what it is after the twentieth (under AddressSanitizer, the leak check at exit adds that
// nothing is lost).
TEST_F(DemonstratorRobustnessTest, TwentyRunsInARowKeepTheMemoryFlat) {
    const PixelBuffer expected = FirstPicture(0.5);
    test::MemoryUse afterFifth;
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        Enter(QStringLiteral("0,5"));
        QCoreApplication::processEvents();  // the repaint after the run, as in the program
        if (run == 5)
            afterFifth = test::MemoryUse::Now();
    }
    const test::MemoryUse afterTwentieth = test::MemoryUse::Now();
    EXPECT_EQ(script->Frames(), 20 * FramesOfFullRun());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    std::string error;
    const auto picture = ReadPicture(Here(QStringLiteral("F_0,5.bmp")), &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_TRUE(SamePixels(*picture, expected));
    test::Record(afterFifth, afterTwentieth);
    EXPECT_TRUE(test::Flat(afterFifth, afterTwentieth));
}

}  // namespace
}  // namespace tamrin
