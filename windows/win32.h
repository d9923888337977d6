#pragma once

// The Win32 API, without the macros that clash with the project's names: included after every
// project header, since windows.h defines RGB (a COLORREF, 0x00BBGGRR) where raster/color.h
// has its own TColor one (0xRRGGBB), and min/max.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#include <commctrl.h>

#undef RGB
