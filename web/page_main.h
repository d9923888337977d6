#pragma once

#include "color.h"
#include "form.h"

namespace tamrin::web {

// The program's window, which the page's calls (page_main.cpp) go to from now on; it lives as
// long as the page.
void OpenPageForm(TForm& form);

// The browser's system colours, 0xRRGGBB, as the desktop's scheme gives its own.
SystemColors PageColors(unsigned buttonFace, unsigned buttonText);

}  // namespace tamrin::web
