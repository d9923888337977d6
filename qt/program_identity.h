#pragma once

class QString;

namespace tamrin {

enum class Program { kDemonstrator, kCompact };

// Gives the running application the names a desktop knows the program by, whatever its file is
// called: the application name (which X11 window managers see as the windows' class and match
// to the entry's StartupWMClass), the desktop file name (which Wayland sees as the windows'
// app id) and the version. Call it once the QApplication exists.
void AnnounceProgram(Program program);

// The name of the program's installed desktop entry, without ".desktop".
QString DesktopFileName(Program program);

}  // namespace tamrin
