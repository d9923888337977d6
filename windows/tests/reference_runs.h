#pragma once

// The Linux desktop's runs that the window tests compare with: each case's arguments for the
// native build's tamrin_web_reference, which writes the picture files, the frame count, the
// errors and the framebuffer at chosen frames into the case's folder. The test program prints
// them (--probe) with the window sizes it found; run_gui_tests.sh runs the tool for each.

#include "pixel_buffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrin::windows::test {

struct ReferenceRun {
    std::string name;  // the case's folder
    bool compact = false;
    std::string text;  // UTF-8
    bool erase = true;
    std::vector<std::string> at;  // FRAME:esc, FRAME:toggle, FRAME:enter:TEXT
    std::vector<int> snapshots;
    // A window of this size rather than the maximised one (0: maximised).
    int width = 0;
    int height = 0;
};

// Every case the tests use, in one table.
const std::vector<ReferenceRun>& ReferenceRuns();
const ReferenceRun& FindReferenceRun(const std::string& name);

// The sizes the windows take on this screen, and the colours they are drawn with.
struct ProbedSizes {
    int demonstratorWidth = 0, demonstratorHeight = 0;
    int compactOuterWidth = 0, compactOuterHeight = 0;
    std::uint32_t menuBar = 0, buttonFace = 0;  // 0xRRGGBB
};

// The folder the references were written to (TAMRIN_WINDOWS_REFERENCE), or empty.
std::wstring ReferenceFolder();
std::optional<ProbedSizes> ReadProbedSizes();
// Writes sizes.txt and cases.txt (one tab-separated line of tool arguments a case) into folder.
bool WriteProbe(const std::wstring& folder, const ProbedSizes& sizes);

// A case's file, its frame count (frames.txt) and errors (errors.txt, one a line).
std::vector<std::uint8_t> ReferenceFile(const std::string& run, const std::wstring& file);
int ReferenceFrames(const std::string& run);
std::vector<std::string> ReferenceErrors(const std::string& run);

// How many of the framebuffer's pixels differ from the case's RGBA framebuffer file (its
// see-through pixels 0): the top-left part of the same size when the reference is larger.
// -1 when there is no such file or it is smaller.
long DifferingPixels(const std::string& run, const std::wstring& file, const PixelGrid& pixels,
                     int referenceWidth, int referenceHeight, std::optional<TColor> seeThrough);

}  // namespace tamrin::windows::test
