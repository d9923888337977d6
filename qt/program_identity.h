#pragma once

#include <optional>

class QString;

namespace tamrin {

enum class Program { kDemonstrator, kCompact };

// Gives the running application the names a desktop knows the program by, whatever its file is
// called: the application name (which X11 window managers see as the windows' class and match
// to the entry's StartupWMClass), the desktop file name (which Wayland sees as the windows'
// app id) and the version. Call it once the QApplication exists.
void AnnounceProgram(Program program);

// "--version" and "--help" anywhere on the command line: the answer on standard output, before
// any display is opened, and the status to exit with; nothing for any other command line, which
// Qt reads as it starts.
std::optional<int> AnswerInformationOption(Program program, int argc, char** argv);

// The name of the program's installed desktop entry, without ".desktop".
QString DesktopFileName(Program program);

}  // namespace tamrin
