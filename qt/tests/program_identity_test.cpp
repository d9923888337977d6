// The names each program announces to the desktop match its installed desktop entry, and the
// version it reports is the project's.

#include "program_identity.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace tamrin {
namespace {

struct ProgramCase {
    Program program;
    const char* executable;
    const char* entry_source;  // in qt/packaging/, installed as <desktop file name>.desktop
    const char* installed_name;
};

const ProgramCase kPrograms[] = {
    {Program::kDemonstrator, "Tamrin", "tamrin.desktop", TAMRIN_APP_ID},
    {Program::kCompact, "TamrinCompact", "tamrin-compact.desktop", TAMRIN_APP_ID "Compact"},
};

// One key of the entry's main group (the entries hold no other group).
QString EntryKey(const QString& entry, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

TEST(ProgramIdentityTest, EachProgramAnnouncesItsEntryAndTheProjectVersion) {
    for (const ProgramCase& c : kPrograms) {
        SCOPED_TRACE(c.executable);
        QFile file(QStringLiteral(TAMRIN_SOURCE_DIR "/qt/packaging/") + c.entry_source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString entry = QString::fromUtf8(file.readAll());

        AnnounceProgram(c.program);
        // Wayland matches a window to its entry by the desktop file name, X11 window managers
        // by the application name, which Qt makes the windows' class.
        EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(c.installed_name));
        EXPECT_EQ(DesktopFileName(c.program), QString::fromLatin1(c.installed_name));
        EXPECT_EQ(EntryKey(entry, QStringLiteral("StartupWMClass")),
                  QCoreApplication::applicationName());
        EXPECT_EQ(EntryKey(entry, QStringLiteral("Exec")), QString::fromLatin1(c.executable));
        EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(TAMRIN_PROJECT_VERSION));
    }
}

}  // namespace
}  // namespace tamrin
