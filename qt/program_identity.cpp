/*
 * Derives a program's names from its Program value and uses them both in the answers to --help and
 * --version and in what Qt is told. AnswerInformationOption works on the raw arguments with C
 * output and so needs no application object, whereas AnnounceProgram sets Qt's application-wide
 * names.
 */
#include "program_identity.h"

#include "program_ids.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

namespace tamrin {

namespace {

QString ApplicationName(Program program) {
    return program == Program::kDemonstrator ? QStringLiteral("Tamrin")
                                             : QStringLiteral("TamrinCompact");
}

std::string Usage(Program program) {
    const std::string name = ApplicationName(program).toStdString();
    const char* what = program == Program::kDemonstrator
                           ? "in a borderless window over the whole screen, with an explanation"
                           : "in a plain window";
    return "Usage: " + name + " [--help | --version]\n" +
           "Shows the triangles inscribed in one circle with one orthocentre, and the ellipse\n"
           "they all touch, " +
           what +
           ".\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "Qt's own options (such as -platform NAME) are taken as well.\n";
}

}  // namespace

std::optional<int> AnswerInformationOption(Program program, int argc, char** argv) {
    // The first option recognised wins: for "-x --help --version" the help is printed and the
    // version is not reached.
    for (int i = 1; i < argc; ++i) {
        std::string answer;
        if (std::strcmp(argv[i], "--version") == 0)
            answer = ApplicationName(program).toStdString() + " " TAMRIN_VERSION "\n";
        else if (std::strcmp(argv[i], "--help") == 0)
            answer = Usage(program);
        else
            continue;
        // Output may be buffered, so a full disk can show only at the flush; checking both calls
        // turns such a loss into exit status 1.
        const bool written = std::fputs(answer.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    return std::nullopt;
}

QString DesktopFileName(Program program) {
    const QString id = QStringLiteral(TAMRIN_APP_ID);
    // The suffix gives the compact program a desktop entry name of its own beside the
    // demonstrator's.
    return program == Program::kDemonstrator ? id : id + QStringLiteral("Compact");
}

void AnnounceProgram(Program program) {
    QCoreApplication::setApplicationName(ApplicationName(program));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMRIN_VERSION));
    QGuiApplication::setDesktopFileName(DesktopFileName(program));
}

}  // namespace tamrin
