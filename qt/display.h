#pragma once

// Opening the display. With none to open, Qt prints several lines and aborts; the programs
// say so in one line instead and exit with a failure status.

#include <QApplication>

#include <memory>

namespace tamrin {

// Qt's application object on the display the environment names. When no display can be
// opened, writes "<program>: cannot open a display: <why>" to standard error and ends the
// process with status 1. What Qt says while it opens the display is passed on afterwards.
std::unique_ptr<QApplication> OpenApplicationOnDisplay(int& argc, char** argv);

}  // namespace tamrin
