#include "picture_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrin {
namespace {

// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, in UTF-8.
const std::string kIsolate = "\u2068";
const std::string kPop = "\u2069";

// The whole text, so that every byte of the name's UTF-8 form counts: a wrong bit in a
// continuation byte reads as another letter (а as А), not as garbage.
TEST(PictureFileName, TheErrorTextHoldsTheNameInUtf8) {
    struct Case {
        std::u16string name;
        std::string shown;
    };
    const Case cases[] = {
        {u"F_0,5.bmp", "F_0,5.bmp"},
        {u"F_\u0430/b.bmp", "F_\xD0\xB0/b.bmp"},   // а, not А (D0 90)
        {u"\u044D\u043B\u043B\u0438\u043F\u0441",  // эллипс
         "\xD1\x8D\xD0\xBB\xD0\xBB\xD0\xB8\xD0\xBF\xD1\x81"},
        {u"\u00E9\u00DF\u03A9", "\xC3\xA9\xC3\x9F\xCE\xA9"},  // éßΩ
        // Where each length of the UTF-8 form begins and ends.
        {std::u16string(1, char16_t(0x7F)), "\x7F"},
        {std::u16string(1, char16_t(0x80)), "\xC2\x80"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20AC\u4E2D", "\xE2\x82\xAC\xE4\xB8\xAD"},  // €中
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U00020000", "\xF0\xA0\x80\x80"},  // 𠀀
        {u"F_\U0001F600.bmp", "F_\xF0\x9F\x98\x80.bmp"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // A NUL shows as the symbol for NUL, an unpaired surrogate as "?".
        {std::u16string(u"a\0b", 3),
         "a\xE2\x90\x80"
         "b"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
        {std::u16string(u"a") + char16_t(0xDC00), "a?"},
        {std::u16string(1, char16_t(0xD83D)), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(CannotCreateFileMessage(c.name, "Why."),
                  "Cannot create file \"" + kIsolate + c.shown + kPop + "\". Why.");
    }
}

// A right-to-left override, mark or letter in the name must not reorder the text after it: the
// name is isolated, and isolated whole, whatever isolates, pops and line breaks of its own it
// holds (a line break ends every isolate, so each line of it is isolated apart).
TEST(PictureFileName, TheNameIsIsolatedFromTheTextAroundIt) {
    struct Case {
        std::u16string name;
        std::string shown;  // between the quotes
    };
    const std::string rlo = "\u202E";
    const Case cases[] = {
        {u"F_\u202Ea/b.bmp", kIsolate + "F_" + rlo + "a/b.bmp" + kPop},
        {u"F_\u05D0\u05D1/1.bmp", kIsolate + "F_\u05D0\u05D1/1.bmp" + kPop},  // Hebrew
        {u"F_\u2069\u202E/.bmp", kIsolate + kIsolate + "F_\u2069" + rlo + "/.bmp" + kPop},
        {u"F_\u2067/.bmp", kIsolate + "F_\u2067/.bmp" + kPop + kPop},
        {u"F_\u2066\u2069\u2069/.bmp",
         kIsolate + kIsolate + "F_\u2066\u2069\u2069/.bmp" + kPop},
        {u"F_\u202E\n\u202E/.bmp",
         kIsolate + "F_" + rlo + kPop + "\n" + kIsolate + rlo + "/.bmp" + kPop},
        {u"F_\u2029/.bmp", kIsolate + "F_" + kPop + "\u2029" + kIsolate + "/.bmp" + kPop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(CannotCreateFileMessage(c.name, "Why."),
                  "Cannot create file \"" + c.shown + "\". Why.");
    }
}

}  // namespace
}  // namespace tamrin
