// The names a picture file cannot have on Windows, and the text the error box shows for them.

#include "picture_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrin {
namespace {

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct RefusedName {
    std::u16string fileName;
    std::string shownName;  // in the error's text
    std::string reason;     // a part of the reason
};

TEST(WindowsPictureFileName, RefusesWhatWindowsWouldStoreAsAnotherFileOrNotAtAll) {
    using namespace std::string_literals;
    const RefusedName cases[] = {
        {u"F_0:5.bmp", "F_0:5.bmp", "a stream of another file"},
        {u"F_:.bmp", "F_:.bmp", "a stream of another file"},
        {u"F_a/b.bmp", "F_a/b.bmp", "another folder"},
        {u"F_../x.bmp", "F_../x.bmp", "another folder"},
        {u"F_a\\b.bmp", "F_a\\b.bmp", "another folder"},
        {u"F_<.bmp", "F_<.bmp", "<, >, \", |, ? or *"},
        {u"F_>.bmp", "F_>.bmp", "<, >, \", |, ? or *"},
        {u"F_\".bmp", "F_\".bmp", "<, >, \", |, ? or *"},
        {u"F_a|b.bmp", "F_a|b.bmp", "<, >, \", |, ? or *"},
        {u"F_0?5.bmp", "F_0?5.bmp", "<, >, \", |, ? or *"},
        {u"F_*.bmp", "F_*.bmp", "<, >, \", |, ? or *"},
        {u"F_a\0b.bmp"s, "F_a\u2400b.bmp", "control character"},
        {u"F_\x01.bmp", "F_\x01.bmp", "control character"},
        {u"F_0\t5.bmp", "F_0\t5.bmp", "control character"},
        // Each line of the name is isolated apart.
        {u"F_\n.bmp", "F_\u2069\n\u2068.bmp", "control character"},
        {u"F_\x1F.bmp", "F_\x1F.bmp", "control character"},
        {u"F_a"s + char16_t(0xD800) + u"b.bmp", "F_a?b.bmp", "unpaired UTF-16 surrogate"},
        {u"F_a"s + char16_t(0xDFFF) + u".bmp", "F_a?.bmp", "unpaired UTF-16 surrogate"},
        {u"F_"s + char16_t(0xDC00) + char16_t(0xD800) + u".bmp", "F_??.bmp",
         "unpaired UTF-16 surrogate"},
        {u"F_" + std::u16string(250, u'x') + u".bmp", "F_" + std::string(250, 'x') + ".bmp",
         "File name too long"},
        {u"F_" + std::u16string(300, u'\u0439') + u".bmp", "F_" + Repeated("\u0439", 300) + ".bmp",
         "File name too long"},
    };
    for (const RefusedName& c : cases) {
        SCOPED_TRACE(c.shownName);
        const char* why = WhyNoPictureFileName(c.fileName, kWindowsFileNames);
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(CannotCreateFileMessage(c.fileName, why),
                  "Cannot create file \"\u2068" + c.shownName + "\u2069\". " + why);
    }
}

TEST(WindowsPictureFileName, TakesWhatWindowsStoresAsItIs) {
    using namespace std::string_literals;
    const std::u16string names[] = {
        u"F_0,5.bmp",
        u"F_.bmp",
        u"F_-0.999.bmp",
        u"F_ 0,5 .bmp",
        u"F_..bmp",
        u"F_~1.bmp",
        u"F_a;b=c+d[e]f,g'h!#$%&(){}^`@.bmp",
        u"F_\x7F.bmp",
        u"F_\u0430\u0431\u0432.bmp",                             // Cyrillic
        u"F_"s + char16_t(0xD83D) + char16_t(0xDE00) + u".bmp",  // a pair: U+1F600
        u"F_CON.bmp",                                 // no device: the name does not begin with it
        u"F_" + std::u16string(248, u'x') + u".bmp",  // 255 units, the most there are
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(CannotCreateFileMessage(name, ""));
        EXPECT_EQ(WhyNoPictureFileName(name, kWindowsFileNames), nullptr);
    }
}

// The desktop on Linux keeps its names: what Windows refuses beyond them, Linux stores as it is.
TEST(WindowsPictureFileName, LeavesTheLinuxRulesAsTheyAre) {
    for (const std::u16string name : {u"F_0:5.bmp", u"F_<>\"|?*.bmp", u"F_\x01\x1F.bmp"}) {
        SCOPED_TRACE(CannotCreateFileMessage(name, ""));
        EXPECT_EQ(WhyNoPictureFileName(name, kLinuxFileNames), nullptr);
        EXPECT_NE(WhyNoPictureFileName(name, kWindowsFileNames), nullptr);
    }
}

}  // namespace
}  // namespace tamrin
