#pragma once

#include "color.h"
#include "form.h"

#include <memory>

namespace tamrin::web {

// The program's window, which the page's calls (page_main.cpp) go to from now on.
void OpenPageForm(std::unique_ptr<TForm> form);

// The browser's system colours, 0xRRGGBB, as the desktop's scheme gives its own.
SystemColors PageColors(unsigned buttonFace, unsigned buttonText);

}  // namespace tamrin::web
