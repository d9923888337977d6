#include "picture_file_name.h"

#include <span>

namespace tamrin {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool HasUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            return true;
    }
    return false;
}

std::string ShownName(std::u16string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t code = name[i];
        if (IsHighSurrogate(name[i]) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
        else if (IsHighSurrogate(name[i]) || IsLowSurrogate(name[i]))
            code = '?';
        else if (code == 0)
            code = 0x2400;
        AppendUtf8(out, code);
    }
    return out;
}

// The code points a browser puts another in the place of, or drops, in a download's name:
// Chromium's control and format characters (Unicode 15) and Firefox's line and paragraph
// separators; the noncharacters below.
struct CodeRange {
    char32_t first;
    char32_t last;
};
constexpr CodeRange kBrowserReplaced[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};
// The spaces Firefox turns into a plain one (it keeps U+3000).
constexpr CodeRange kBrowserSpaces[] = {
    {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A}, {0x202F, 0x202F}, {0x205F, 0x205F},
};

bool InRanges(char32_t code, std::span<const CodeRange> ranges) {
    for (const CodeRange& range : ranges)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

bool IsNoncharacter(char32_t code) {
    return (code & 0xFFFE) == 0xFFFE;  // the last two of every plane; U+FDD0..U+FDEF above
}

// The code points of a text whose surrogates are all paired.
template <typename Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        visit(code);
    }
}

std::size_t Utf8Size(std::u16string_view text) {
    std::size_t size = 0;
    ForEachCodePoint(text, [&](char32_t code) {
        size += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    });
    return size;
}

bool IsBrowserReplaced(char32_t code) {
    return InRanges(code, kBrowserReplaced) || IsNoncharacter(code);
}

// Whether any code point of the text (its surrogates all paired) is one that qualifies.
template <typename Qualifies>
bool AnyCodePoint(std::u16string_view text, Qualifies qualifies) {
    bool any = false;
    ForEachCodePoint(text, [&](char32_t code) { any = any || qualifies(code); });
    return any;
}

}  // namespace

const char* WhyNoPictureFileName(std::u16string_view fileName) {
    if (fileName.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos)
        return "A file name cannot hold \"/\", \"\\\" or NUL.";
    if (HasUnpairedSurrogate(fileName))
        return "A file name cannot hold an unpaired UTF-16 surrogate.";
    return nullptr;
}

const char* WhyNoBrowserPictureFileName(std::u16string_view fileName) {
    // The longest name the browser still saves.
    constexpr std::size_t kBrowserNameBytes = 244;
    if (HasUnpairedSurrogate(fileName))
        return "A file name cannot hold an unpaired UTF-16 surrogate.";
    if (fileName.find_first_of(u"\"%*/:<>?\\|") != std::u16string_view::npos)
        return "A file name in the browser cannot hold \", %, *, /, :, <, >, ?, \\ or |.";
    if (AnyCodePoint(fileName, IsBrowserReplaced))
        return "A file name in the browser cannot hold a control or format character (such as NUL, "
               "a tab, a direction mark or a zero-width space), a line or paragraph separator or "
               "a noncharacter.";
    if (AnyCodePoint(fileName, [](char32_t code) { return InRanges(code, kBrowserSpaces); }))
        return "A file name in the browser cannot hold a space other than the plain one (such as "
               "a no-break space).";
    if (!fileName.empty() &&
        (fileName.front() == u'.' || fileName.front() == u' ' || fileName.front() == u'~' ||
         fileName.back() == u'.' || fileName.back() == u' '))
        return "A file name in the browser cannot begin with \".\", \" \" or \"~\", nor end with "
               "\".\" or \" \".";
    if (Utf8Size(fileName) > kBrowserNameBytes)
        return "File name too long";
    return nullptr;
}

}  // namespace tamrin

namespace tamrin {

namespace {

bool HasControlCharacter(std::u16string_view text) {
    for (const char16_t unit : text) {
        if (unit < 0x20)
            return true;
    }
    return false;
}

}  // namespace

const char* WhyNoWindowsPictureFileName(std::u16string_view fileName) {
    if (fileName.find_first_of(u"/\\") != std::u16string_view::npos)
        return "A file name cannot hold \"/\" or \"\\\": it would name a file in another folder.";
    if (fileName.find(u':') != std::u16string_view::npos)
        return "A file name on Windows cannot hold \":\": it would name a stream of another file.";
    if (fileName.find_first_of(u"<>\"|?*") != std::u16string_view::npos)
        return "A file name on Windows cannot hold <, >, \", |, ? or *.";
    if (HasControlCharacter(fileName))
        return "A file name on Windows cannot hold NUL or another control character.";
    if (HasUnpairedSurrogate(fileName))
        return "A file name cannot hold an unpaired UTF-16 surrogate.";
    // NTFS's and FAT's long names hold 255 UTF-16 units; the desktop's words for it.
    if (fileName.size() > kWindowsFileNameUnits)
        return "File name too long";
    return nullptr;
}

}  // namespace tamrin

namespace tamrin {

std::string CannotCreateFileMessage(std::u16string_view fileName, std::string_view reason) {
    return "Cannot create file \"" + ShownName(fileName) + "\". " + std::string(reason);
}

}  // namespace tamrin
