#pragma once

#include <cstdint>

namespace tamrin {

// A colour as 0xRRGGBB: red in the high byte, as the colours are written everywhere else.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clYellow = 0xFFFF00;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clAqua = 0x00FFFF;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clNavy = 0x000080;
inline constexpr TColor clOlive = 0x808000;

constexpr TColor RGB(int red, int green, int blue) {
    return (TColor(red & 0xFF) << 16) | (TColor(green & 0xFF) << 8) | TColor(blue & 0xFF);
}

// The colours that follow the desktop's scheme. The defaults are the classic light scheme;
// the Qt half replaces them with the palette of the running desktop.
struct SystemColors {
    TColor clMenuBar = 0xF0F0F0;
    TColor clBtnFace = 0xF0F0F0;
    TColor clWindowText = clBlack;
};

}  // namespace tamrin
