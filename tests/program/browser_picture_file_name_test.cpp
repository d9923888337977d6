// The names the page refuses for a picture file because a browser would save it under another
// name or not at all, and the text the error box shows for them.

#include "picture_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrin {
namespace {

// The string constructor repeats a single UTF-16 unit, but an emoji takes two, a surrogate pair,
// so the text is repeated whole.
std::u16string Repeated(std::u16string_view text, int times) {
    std::u16string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Every name the browser would save under another name, or drop, is refused
// with its reason; the rest are the names as typed.
TEST(BrowserPictureFileName, RefusesWhatTheBrowserWouldChangeOrDrop) {
    // The reason is matched by a part of its text, enough to tell which rule refused the name.
    struct Case {
        std::u16string fileName;
        const char* reasonPart;
    };
    const std::u16string tooLong = u"F_" + std::u16string(239, u'x') + u".bmp";  // 245 bytes
    // 2 + 120 * 2 + 4 = 246 bytes in UTF-8 but 126 UTF-16 units: the limit must be counted in
    // bytes.
    const std::u16string tooLongInCyrillic = u"F_" + std::u16string(120, u'я') + u".bmp";
    // Four bytes each in UTF-8: 250 bytes in all, though 189 if they were counted as three.
    const std::u16string tooLongInEmoji = u"F_" + Repeated(u"\U0001F600", 61) + u".bmp";
    const Case cases[] = {
        {u"F_0:5.bmp", "cannot hold \""},
        {u"F_0*5.bmp", "cannot hold \""},
        {u"F_0?5.bmp", "cannot hold \""},
        {u"F_0\"5.bmp", "cannot hold \""},
        {u"F_0<5.bmp", "cannot hold \""},
        {u"F_0>5.bmp", "cannot hold \""},
        {u"F_0|5.bmp", "cannot hold \""},
        {u"F_a/b.bmp", "cannot hold \""},
        {u"F_a\\b.bmp", "cannot hold \""},
        {std::u16string(u"F_a\0b.bmp", 9), "control or format character"},
        {u"F_0\t5.bmp", "control or format character"},
        {u"F_0\n5.bmp", "control or format character"},
        {u"F_0\u00015.bmp", "control or format character"},
        {u"F_0\u007F5.bmp", "control or format character"},
        {u"F_0\u00855.bmp", "control or format character"},
        {u"F_0\u00AD5.bmp", "control or format character"},
        {u"F_0\u061C5.bmp", "control or format character"},
        {u"F_0\u200B5.bmp", "control or format character"},
        {u"F_0\u200F5.bmp", "control or format character"},
        {u"F_0\u202E5.bmp", "control or format character"},
        {u"F_0\u20665.bmp", "control or format character"},
        {u"F_0\uFEFF5.bmp", "control or format character"},
        {u"F_0\uFDD05.bmp", "control or format character"},
        {u"F_0\uFFFE5.bmp", "control or format character"},
        {u"F_0\U0001343F5.bmp", "control or format character"},  // Unicode 15
        {u"F_0\U000E00015.bmp", "control or format character"},
        {u"F_0\U0001FFFF5.bmp", "control or format character"},
        {u"F_0\U0010FFFF5.bmp", "control or format character"},
        {u"F_a\xD800.bmp", "unpaired UTF-16 surrogate"},
        // Firefox's own: "%", the other spaces, the line and paragraph separators.
        {u"F_5%.bmp", "cannot hold \""},
        {u"F_0\u00A05.bmp", "a space other than the plain one"},
        {u"F_0\u20095.bmp", "a space other than the plain one"},
        {u"F_0\u202F5.bmp", "a space other than the plain one"},
        {u"F_0\u20285.bmp", "line or paragraph separator"},
        {u"F_0\u20295.bmp", "line or paragraph separator"},
        {u".F_x.bmp", "cannot begin with"},
        {u" F_x.bmp", "cannot begin with"},
        {u"~F_x.bmp", "cannot begin with"},
        {u"F_x.bmp.", "cannot begin with"},
        {u"F_x.bmp ", "cannot begin with"},
        {tooLong, "File name too long"},
        {tooLongInCyrillic, "File name too long"},
        {tooLongInEmoji, "File name too long"},
    };
    for (const Case& c : cases) {
        // The message with an empty reason serves to show the name of the failing case.
        SCOPED_TRACE(CannotCreateFileMessage(c.fileName, ""));
        const char* why = WhyNoPictureFileName(c.fileName, kBrowserFileNames);
        // Null means that the name is accepted. A std::string must not be made from null, so the
        // case is reported here and the loop goes on with the others.
        if (!why) {
            ADD_FAILURE() << "taken";
            continue;
        }
        EXPECT_NE(std::string(why).find(c.reasonPart), std::string::npos) << why;
    }
}

TEST(BrowserPictureFileName, TakesWhatTheBrowserSavesAsItIs) {
    // The three longest names reach the limit exactly, each one character short of too long or
    // nearly so: 2 + 238 + 4, 2 + 119 * 2 + 4 and 2 + 59 * 4 + 2 + 4 are all 244.
    const std::u16string longest = u"F_" + std::u16string(238, u'x') + u".bmp";  // 244 bytes
    const std::u16string longestInCyrillic = u"F_" + std::u16string(119, u'я') + u".bmp";
    // 244 bytes: four bytes a character, not five.
    const std::u16string longestInEmoji = u"F_" + Repeated(u"\U0001F600", 59) + u"xx.bmp";
    // Many of these sit right beside a refused name. A space, a dot or "~" is accepted inside the
    // name though not at its ends; U+2065, U+FFFD and U+E0002 are neighbours of the refused
    // U+2066, U+FFFE and U+E0001. U+3000 is accepted although other wide or narrow spaces are not.
    const std::u16string names[] = {
        u"F_0,5.bmp",
        u"F_.bmp",
        u"F_ .bmp",
        u"F_a .bmp",
        u"F_a..bmp",
        u"F_~.bmp",
        u"F_0'5&;#!$=+@[]{}^`.bmp",
        u"F_эллипс.bmp",
        u"F_\u3000.bmp",
        u"F_\uE000.bmp",
        u"F_\uFFFD.bmp",
        u"F_\u2065.bmp",
        u"F_\U0001F600.bmp",
        u"F_\U000E0002.bmp",
        u"F_\U000E0100.bmp",
        u"F_\U0001D17B.bmp",
        longest,
        longestInCyrillic,
        longestInEmoji,
    };
    // The streamed message is evaluated when the check fails, so the reason passed to it is then
    // not null.
    for (const std::u16string& name : names)
        EXPECT_EQ(WhyNoPictureFileName(name, kBrowserFileNames), nullptr)
            << CannotCreateFileMessage(name, WhyNoPictureFileName(name, kBrowserFileNames));
}

TEST(BrowserPictureFileName, GivesTheDesktopsTextWithTheReason) {
    // The whole text is compared here. U+2068 and U+2069 isolate the name's writing direction, so
    // that a right-to-left name cannot reorder the sentence around it. The full stop at the end
    // belongs to the reason: the message for a name that is too long has none.
    EXPECT_EQ(CannotCreateFileMessage(u"F_0:5.bmp",
                                      WhyNoPictureFileName(u"F_0:5.bmp", kBrowserFileNames)),
              "Cannot create file \"\u2068F_0:5.bmp\u2069\". A file name in the browser cannot "
              "hold \", %, *, /, :, <, >, ?, \\ or |.");
    const std::u16string tooLong = u"F_" + std::u16string(239, u'x') + u".bmp";
    EXPECT_EQ(CannotCreateFileMessage(tooLong, WhyNoPictureFileName(tooLong, kBrowserFileNames)),
              "Cannot create file \"\u2068F_" + std::string(239, 'x') +
                  ".bmp\u2069\". File name too long");
}

// The page refuses what the desktop refuses with the desktop's reason, and the rest of what the
// browser would change with the browser's.
TEST(PagePictureFileName, GivesTheDesktopsReasonFirst) {
    struct Case {
        std::u16string fileName;
        // The rules whose own answer is expected, so that the reasons' texts are not repeated
        // here.
        FileNameRules reasonFrom;
    };
    // The slash, the backslash, U+0000 and a lone surrogate are refused by the browser's rules
    // too, so these cases show whose reason wins. The last three must get the browser's reason.
    const Case cases[] = {
        {u"F_a/b.bmp", kLinuxFileNames},
        {u"F_a\\b.bmp", kLinuxFileNames},
        {std::u16string(u"F_a\0b.bmp", 9), kLinuxFileNames},
        {u"F_a" + std::u16string(1, char16_t(0xDC00)) + u".bmp", kLinuxFileNames},
        {u"F_0:5.bmp", kBrowserFileNames},
        {u"F_0\t5.bmp", kBrowserFileNames},
        {u"F_x.bmp ", kBrowserFileNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CannotCreateFileMessage(c.fileName, ""));
        const char* why = WhyNoPictureFileName(c.fileName, kPageFileNames);
        // ASSERT ends the test on a null reason, which has no text to compare.
        ASSERT_NE(why, nullptr);
        // Compares the texts, not the pointers, so the page's rules may return the reason from a
        // string of their own.
        EXPECT_STREQ(why, WhyNoPictureFileName(c.fileName, c.reasonFrom));
    }
    // The combined rules must still accept an ordinary name.
    EXPECT_EQ(WhyNoPictureFileName(u"F_0,5.bmp", kPageFileNames), nullptr);
}

}  // namespace
}  // namespace tamrin
