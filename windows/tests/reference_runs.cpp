/*
 * Keeps the table of reference cases, turns it into argument lines for the reference tool, and
 * reads back what the runs left. A case's name is both its key in the table and its folder, so one
 * string leads from a row to its files. WriteProbe has to come first, since its sizes and colours
 * go into the tool's arguments; the readers then look under the folder that the environment names.
 */
#include "reference_runs.h"

#include "gui_driver.h"
#include "wide_text.h"

#include "win32.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tamrin::windows::test {

const std::vector<ReferenceRun>& ReferenceRuns() {
    // Built at the first call and kept, so references into it stay valid. Values go to the fields
    // by position; a row that stops early leaves width and height at 0.
    static const std::vector<ReferenceRun> runs = {
        {"comma", false, "0,5", true, {}, {2000}},
        {"empty", false, "", true, {}, {}},
        {"not-a-number", false, "7", true, {}, {}},
        {"negative", false, "-0,75", true, {}, {}},
        {"point", false, "0.25", true, {}, {}},
        {"cyrillic", false, "эллипс", true, {}, {}},
        {"no-erase", false, "0,5", false, {}, {2000}},
        {"toggle", false, "0,5", true, {"1000:toggle"}, {2000}},
        {"esc", false, "0,5", true, {"300:esc"}, {}},
        {"nested", false, "0,5", true, {"300:enter:0,3"}, {3000}},
        {"near-one", false, "0,9998", true, {}, {}},
        {"compact", true, "0,5", true, {}, {2000}},
        {"resized", false, "0,5", true, {}, {1000}, 800, 600},
    };
    return runs;
}

const ReferenceRun& FindReferenceRun(const std::string& name) {
    for (const ReferenceRun& run : ReferenceRuns())
        if (run.name == name)
            return run;
    // An unknown name throws, so a misspelt one cannot end in a comparison with some other case.
    throw std::logic_error("no reference run " + name);
}

std::wstring ReferenceFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"TAMRIN_WINDOWS_REFERENCE", folder, MAX_PATH);
    // The call returns 0 for an unset variable and, for a value that does not fit, the size it
    // would need, which is above MAX_PATH. Both give an empty string rather than a cut-off path.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

namespace {

std::wstring CaseFile(const std::string& run, const std::wstring& file) {
    return ReferenceFolder() + L"\\" + WideFromUtf8(run) + L"\\" + file;
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(std::uint32_t color) {
    char text[8];
    // The mask keeps the number to six digits, which fit in text with the terminator.
    std::snprintf(text, sizeof text, "%06X", unsigned(color & 0xFFFFFF));
    return text;
}

}  // namespace

std::optional<ProbedSizes> ReadProbedSizes() {
    std::istringstream in(TextOf(ReadFileBytes(ReferenceFolder() + L"\\sizes.txt")));
    ProbedSizes sizes;
    std::string menuBar, buttonFace;
    // The colours are taken as text because >> would read them as decimal; stoul then parses them
    // in base 16. Fewer than six fields count as no probe at all.
    if (!(in >> sizes.demonstratorWidth >> sizes.demonstratorHeight >> sizes.compactOuterWidth >>
          sizes.compactOuterHeight >> menuBar >> buttonFace))
        return std::nullopt;
    sizes.menuBar = std::uint32_t(std::stoul(menuBar, nullptr, 16));
    sizes.buttonFace = std::uint32_t(std::stoul(buttonFace, nullptr, 16));
    return sizes;
}

bool WriteProbe(const std::wstring& folder, const ProbedSizes& sizes) {
    std::ostringstream out;
    out << sizes.demonstratorWidth << ' ' << sizes.demonstratorHeight << ' '
        << sizes.compactOuterWidth << ' ' << sizes.compactOuterHeight << ' ' << Hex(sizes.menuBar)
        << ' ' << Hex(sizes.buttonFace) << '\n';
    std::ostringstream cases;
    for (const ReferenceRun& run : ReferenceRuns()) {
        // The row's own size wins over the probed size of its program: "resized" gets 800x600 on
        // every screen, "compact" the compact outer size.
        cases << run.name << "\t--program\t" << (run.compact ? "compact" : "tamrin") << "\t--size\t"
              << (run.width     ? run.width
                  : run.compact ? sizes.compactOuterWidth
                                : sizes.demonstratorWidth)
              << 'x'
              << (run.height    ? run.height
                  : run.compact ? sizes.compactOuterHeight
                                : sizes.demonstratorHeight)
              << "\t--face\t" << Hex(run.compact ? sizes.buttonFace : sizes.menuBar)
              << "\t--erase\t" << (run.erase ? 1 : 0);
        // No empty field: the script's reader would drop it.
        if (!run.text.empty())
            cases << "\t--text\t" << run.text;
        for (const std::string& action : run.at)
            cases << "\t--at\t" << action;
        for (const int frame : run.snapshots)
            cases << "\t--snapshot\t" << frame;
        cases << '\n';
    }
    // The bytes go out as they stand, so lines end in a bare line feed. The first failure ends the
    // function, and sizes.txt may then exist without cases.txt.
    for (const auto& [name, text] :
         {std::pair{L"\\sizes.txt", out.str()}, std::pair{L"\\cases.txt", cases.str()}}) {
        HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const bool wrote = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                           written == text.size();
        CloseHandle(file);
        if (!wrote)
            return false;
    }
    return true;
}

std::vector<std::uint8_t> ReferenceFile(const std::string& run, const std::wstring& file) {
    return ReadFileBytes(CaseFile(run, file));
}

int ReferenceFrames(const std::string& run) {
    const std::string text = TextOf(ReferenceFile(run, L"frames.txt"));
    // -1 tells an empty answer from a run of 0 frames.
    return text.empty() ? -1 : std::stoi(text);
}

std::vector<std::string> ReferenceErrors(const std::string& run) {
    std::istringstream in(TextOf(ReferenceFile(run, L"errors.txt")));
    std::vector<std::string> errors;
    for (std::string line; std::getline(in, line);)
        errors.push_back(line);
    return errors;
}

long DifferingPixels(const std::string& run, const std::wstring& file, const PixelGrid& pixels,
                     int referenceWidth, int referenceHeight, std::optional<TColor> seeThrough) {
    const std::vector<std::uint8_t> rgba = ReferenceFile(run, file);
    // The size must match exactly (800 x 600 needs 1,920,000 bytes), because pixels are found
    // below by arithmetic on the reference's width.
    if (rgba.size() != std::size_t(referenceWidth) * std::size_t(referenceHeight) * 4 ||
        pixels.Width() > referenceWidth || pixels.Height() > referenceHeight)
        return -1;
    long differing = 0;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            const TColor color = pixels.Pixel(x, y);
            const bool clear = seeThrough && color == *seeThrough;
            const std::uint8_t* expected =
                rgba.data() + (std::size_t(y) * std::size_t(referenceWidth) + std::size_t(x)) * 4;
            // Red comes first, as in the file: 0x123456 becomes 12 34 56 FF, and a see-through
            // pixel four zeros, alpha included. A pixel counts once however many of its bytes
            // differ.
            const std::uint8_t actual[4] = {
                std::uint8_t(clear ? 0 : color >> 16), std::uint8_t(clear ? 0 : color >> 8),
                std::uint8_t(clear ? 0 : color), std::uint8_t(clear ? 0 : 0xFF)};
            if (!std::equal(actual, actual + 4, expected))
                ++differing;
        }
    }
    return differing;
}

}  // namespace tamrin::windows::test
