// Replays every recorded case of the reference platform's drawing (NAME.cmd) on the canvas and
// compares the pixels each `list` shows with the recorded ones (NAME.out), exactly.

#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tamrin {
namespace {

namespace fs = std::filesystem;

// Both halves of a case are looked up here: NAME.cmd and NAME.out must lie side by side under the
// same stem.
const fs::path kReferenceDir = TAMRIN_RASTER_REFERENCE_DIR;

// The defaulted order compares x, then y, then colour, so sorted pixels run column by column: (1,
// 9) comes before (2, 0). A Listing runs row by row, so pixels taken from one must be sorted
// before Missing gets them.
struct ListedPixel {
    int x = 0;
    int y = 0;
    TColor color = clWhite;

    bool operator==(const ListedPixel&) const = default;
    auto operator<=>(const ListedPixel&) const = default;
};

struct Listing {
    std::string tag;
    std::vector<ListedPixel> pixels;  // row by row from the top, left to right
};

// Prints the colour's own number as six hex digits, the way a .out line writes it, for instance
// "(5, 1) 0000FF". Text beyond 31 characters would be cut off, not written past the array.
std::string Describe(const ListedPixel& pixel) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d) %06X", pixel.x, pixel.y, unsigned(pixel.color));
    return text;
}

// Blocks "# TAG", then "X Y RRGGBB" lines, then "end".
std::vector<Listing> ReadListings(const fs::path& path) {
    // A file that cannot be opened reads as no listings, which the test then notices as a
    // difference in the number of lists.
    std::ifstream in(path);
    std::vector<Listing> listings;
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.starts_with("# ")) {
            listings.push_back({line.substr(2), {}});
            // Only lines inside a block are pixels. Because open is set just after a listing is
            // added, back() below always has one to refer to.
            open = true;
        } else if (line == "end") {
            open = false;
        } else if (open && !line.empty()) {
            std::istringstream fields(line);
            ListedPixel pixel;
            std::string hex;
            fields >> pixel.x >> pixel.y >> hex;
            // stoul throws when the third field is absent or not hexadecimal, so a malformed line
            // is not taken for a pixel.
            pixel.color = TColor(std::stoul(hex, nullptr, 16));
            listings.back().pixels.push_back(pixel);
        }
    }
    return listings;
}

// The calls of a .cmd file played on a fresh surface and canvas per `size`.
class Replay {
public:
    // Plays one line; appends to `listed` on `list`. Returns false for a line it cannot read.
    bool Play(const std::string& line, std::vector<Listing>& listed) {
        std::istringstream in(line);
        std::string command;
        // A blank line is a success that does nothing.
        if (!(in >> command)) {
            return true;
        }
        // Handled before the numbers are read, because a tag is free text. It keeps its inner
        // spaces, and only the blanks before it are dropped, so that it can equal what follows "#
        // " in the .out file.
        if (command == "list") {
            std::string tag;
            std::getline(in >> std::ws, tag);
            listed.push_back({tag, NonWhitePixels()});
            return true;
        }
        std::vector<int> args;
        // Reading stops at the first field that is not an int. The number of values then takes
        // part in choosing the command: "lineto 5" matches no branch and ends as unreadable.
        for (int value; in >> value;) {
            args.push_back(value);
        }
        const auto wants = [&](std::size_t count) { return args.size() == count; };
        if (command == "size" && wants(2)) {
            // The canvas draws on the buffer by reference, so it goes before the buffer is
            // replaced. Its pen, brush and position go with it, and each size starts from a new
            // canvas's defaults.
            canvas_.reset();
            buffer_ = std::make_unique<PixelBuffer>(args[0], args[1]);
            canvas_ = std::make_unique<TCanvas>(*buffer_);
        } else if (!canvas_) {
            // Every command tested below uses the canvas or the buffer, so a case must have its
            // size line before them.
            return false;
        } else if (command == "pen" && wants(3)) {
            canvas_->Pen.Color = RGB(args[0], args[1], args[2]);
        } else if (command == "pennull" && wants(0)) {
            canvas_->Pen.Style = psClear;
        } else if (command == "brush" && wants(3)) {
            canvas_->Brush.Color = RGB(args[0], args[1], args[2]);
        } else if (command == "brushclear" && wants(0)) {
            canvas_->Brush.Style = bsClear;
        } else if (command == "moveto" && wants(2)) {
            canvas_->MoveTo(args[0], args[1]);
        } else if (command == "lineto" && wants(2)) {
            canvas_->LineTo(args[0], args[1]);
        } else if (command == "ellipse" && wants(4)) {
            canvas_->Ellipse(args[0], args[1], args[2], args[3]);
        } else if (command == "rectangle" && wants(4)) {
            canvas_->Rectangle(args[0], args[1], args[2], args[3]);
        } else if (command == "roundrect" && wants(6)) {
            canvas_->RoundRect(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (command == "pixel" && wants(5)) {
            canvas_->Pixels(args[0], args[1]) = RGB(args[2], args[3], args[4]);
        } else if (command == "clear" && wants(0)) {
            // Goes to the buffer and not through the canvas, so the pen, brush and position stay
            // as the earlier lines left them.
            buffer_->Fill(clWhite);
        } else {
            return false;
        }
        return true;
    }

private:
    // Scans by rows and then columns, which gives the order a Listing promises. A pixel drawn in
    // white is not listed, and without a surface the list is empty.
    std::vector<ListedPixel> NonWhitePixels() const {
        std::vector<ListedPixel> pixels;
        if (!buffer_) {
            return pixels;
        }
        // Comparing encoded values means that only the pixels to be listed need decoding.
        const std::uint32_t white = PixelBuffer::Encode(clWhite);
        for (int y = 0; y < buffer_->Height(); ++y) {
            const std::uint32_t* row = buffer_->Scanline(y);
            for (int x = 0; x < buffer_->Width(); ++x) {
                if (row[x] != white) {
                    pixels.push_back({x, y, PixelBuffer::Decode(row[x])});
                }
            }
        }
        return pixels;
    }

    // Declared before the canvas so that it is destroyed after it: the canvas refers to this
    // buffer.
    std::unique_ptr<PixelBuffer> buffer_;
    std::unique_ptr<TCanvas> canvas_;
};

// The first few pixels in `from` that `other` lacks (both sorted).
std::string Missing(const std::vector<ListedPixel>& from, const std::vector<ListedPixel>& other) {
    // A pixel set in the wrong colour differs as a whole, so it turns up in both directions of the
    // comparison, once with each colour.
    std::vector<ListedPixel> missing;
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(),
                        std::back_inserter(missing));
    std::string text;
    for (std::size_t i = 0; i < missing.size() && i < 6; ++i) {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap (-Wrestrict) in the
        // inlined copy of " " + a temporary string.
        text += ' ';
        text += Describe(missing[i]);
    }
    // With 9 missing, six are written out and " ... (9 in all)" follows.
    if (missing.size() > 6) {
        text += " ... (" + std::to_string(missing.size()) + " in all)";
    }
    return text.empty() ? " none" : text;
}

// With the error code, a directory that cannot be opened gives an empty list instead of an
// exception while the tests are being registered. Directory order is unspecified, so the names are
// sorted to keep the order of the cases stable.
std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kReferenceDir, error)) {
        if (entry.path().extension() == ".cmd") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Names the directory when no case was found, since the parameterised test below has nothing to
// run then.
TEST(RasterReferenceData, IsPresent) {
    EXPECT_FALSE(CaseNames().empty()) << "no *.cmd files in " << kReferenceDir;
}

class RasterReference : public ::testing::TestWithParam<std::string> {};

TEST_P(RasterReference, SetsExactlyTheRecordedPixels) {
    const fs::path commands = kReferenceDir / (GetParam() + ".cmd");
    const std::vector<Listing> expected = ReadListings(kReferenceDir / (GetParam() + ".out"));

    std::ifstream in(commands);
    ASSERT_TRUE(in) << commands;
    Replay replay;
    std::vector<Listing> actual;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Stops at the first unreadable line, as each later line draws with the state the earlier
        // ones left.
        ASSERT_TRUE(replay.Play(line, actual)) << commands << ":" << number << ": " << line;
    }

    // Equal counts are required before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(actual.size(), expected.size()) << "lists in " << commands;
    int mismatches = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].tag, expected[i].tag) << "list " << i;
        // Compared in listing order; only the copies for the report are sorted.
        if (actual[i].pixels == expected[i].pixels) {
            continue;
        }
        // With 8 differing lists, five are reported in detail and the last check gives the count,
        // 8.
        if (++mismatches > 5) {
            continue;  // counted below; the first few tell enough
        }
        std::vector<ListedPixel> want = expected[i].pixels;
        std::vector<ListedPixel> got = actual[i].pixels;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        ADD_FAILURE() << "# " << expected[i].tag
                      << "\n  expected but not set:" << Missing(want, got)
                      << "\n  set but not expected:" << Missing(got, want);
    }
    EXPECT_EQ(mismatches, 0) << "of " << actual.size() << " lists differ";
}

INSTANTIATE_TEST_SUITE_P(Files, RasterReference, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "a-b.2" becomes "a_b_2". Stems that differ only in such
                             // characters would collide, and it refuses duplicate names.
                             std::string name = info.param;
                             for (char& c : name) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace tamrin
