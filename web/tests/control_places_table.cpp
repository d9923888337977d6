// Prints the windows' control table (control_places.h) for the page's stylesheet's check, a line
// a row, fields separated by tabs:
//   control <program> <name> <left> <top> <width> <height> <caption>
//   font <form|memo> <face> <pixel height> <bold|normal>
#include "control_places.h"

#include <cstdio>
#include <span>
#include <string_view>

namespace {

void PrintControls(const char* program, std::span<const tamrin::ControlFace> controls) {
    for (const tamrin::ControlFace& control : controls)
        std::printf("control\t%s\t%.*s\t%d\t%d\t%d\t%d\t%.*s\n", program, int(control.name.size()),
                    control.name.data(), control.place.left, control.place.top, control.place.width,
                    control.place.height, int(control.caption.size()), control.caption.data());
}

void PrintFont(const char* role, const tamrin::ControlFont& font) {
    std::printf("font\t%s\t%.*s\t%d\t%s\n", role, int(font.face.size()), font.face.data(),
                font.pixelHeight, font.bold ? "bold" : "normal");
}

}  // namespace

int main() {
    PrintControls("demonstrator", tamrin::demonstrator_places::kControls);
    PrintControls("compact", tamrin::compact_places::kControls);
    PrintFont("form", tamrin::kFormFont);
    PrintFont("memo", tamrin::kMemoFont);
    return 0;
}
