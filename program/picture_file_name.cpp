#include "picture_file_name.h"

#include <algorithm>
#include <array>

namespace tamrin {

namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsSurrogate(char32_t code) {
    return IsHighSurrogate(code) || IsLowSurrogate(code);
}

// The code points of a text; an unpaired surrogate comes as itself, which no character is.
template <typename Visit>
void ForEachCodePoint(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        visit(code);
    }
}

// Whether any code point of the text is one that qualifies.
template <typename Qualifies>
bool AnyCodePoint(std::u16string_view text, Qualifies qualifies) {
    // The walk goes on to the end of the text, but after the first hit qualifies is not called
    // again.
    bool any = false;
    ForEachCodePoint(text, [&](char32_t code) { any = any || qualifies(code); });
    return any;
}

// Whether the text holds any of the characters of set (all of them below U+D800).
bool HoldsAnyOf(std::u16string_view text, std::u16string_view set) {
    return AnyCodePoint(text,
                        [set](char32_t code) { return set.find(char16_t(code)) != set.npos; });
}

std::size_t Utf8Size(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Expects a code point up to 0x10FFFF that is no surrogate; ShownName replaces lone ones before
// calling. The lead byte carries the length and the top bits, each further byte six more: U+20AC
// becomes E2 82 AC.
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

// A code point of the name as the error text shows it: a NUL as the symbol for NUL, so that it
// does not cut the text short, and an unpaired surrogate as "?", as Qt writes one in UTF-8.
char32_t Shown(char32_t code) {
    return IsSurrogate(code) ? U'?' : code == 0 ? U'\u2400' : code;
}

constexpr char32_t kFirstStrongIsolate = 0x2068;
constexpr char32_t kPopDirectionalIsolate = 0x2069;

bool IsIsolateInitiator(char32_t code) {
    return code >= 0x2066 && code <= 0x2068;  // LRI, RLI, FSI
}

// Where the bidirectional algorithm begins a new paragraph, which no isolate outlasts; all of
// them single UTF-16 units.
bool IsParagraphSeparator(char16_t unit) {
    return unit == 0x0A || unit == 0x0D || (unit >= 0x1C && unit <= 0x1E) || unit == 0x85 ||
           unit == 0x2029;
}

// One paragraph of the name between a first strong isolate and its pop, so that its direction
// marks and overrides (a U+202E, say) end with it and its own direction does not turn the text
// around it. The name's own isolates are balanced first: a pop of its own would otherwise end
// the isolate early, and an isolate it leaves open would take the closing pop.
void AppendIsolated(std::string& out, std::u16string_view piece) {
    int open = 0;
    int strayPops = 0;
    ForEachCodePoint(piece, [&](char32_t code) {
        if (IsIsolateInitiator(code))
            ++open;
        else if (code == kPopDirectionalIsolate && open > 0)
            --open;
        else if (code == kPopDirectionalIsolate)
            ++strayPops;
    });
    for (int i = 0; i <= strayPops; ++i)
        AppendUtf8(out, kFirstStrongIsolate);
    ForEachCodePoint(piece, [&](char32_t code) { AppendUtf8(out, Shown(code)); });
    for (int i = 0; i <= open; ++i)
        AppendUtf8(out, kPopDirectionalIsolate);
}

std::string ShownName(std::u16string_view name) {
    std::string out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsParagraphSeparator(name[i]))
            continue;
        AppendIsolated(out, name.substr(begin, i - begin));
        if (i < name.size())
            AppendUtf8(out, name[i]);
        begin = i + 1;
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
// Both ends of a range belong to it, so a single code point is written twice.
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

// A linear scan, so the tables need not be sorted.
bool InRanges(char32_t code, std::span<const CodeRange> ranges) {
    for (const CodeRange& range : ranges)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

// The mask drops the plane and the lowest bit: 0x1FFFE and 0x1FFFF both give 0xFFFE.
bool IsNoncharacter(char32_t code) {
    return (code & 0xFFFE) == 0xFFFE;  // the last two of every plane; U+FDD0..U+FDEF above
}

// What the rules look for.
bool HoldsUnpairedSurrogate(std::u16string_view name) {
    return AnyCodePoint(name, IsSurrogate);
}
bool HoldsSlashOrNul(std::u16string_view name) {
    return HoldsAnyOf(name, std::u16string_view(u"/\\\0", 3));
}
bool HoldsSlash(std::u16string_view name) {
    return HoldsAnyOf(name, u"/\\");
}
bool HoldsColon(std::u16string_view name) {
    return HoldsAnyOf(name, u":");
}
bool HoldsWindowsReserved(std::u16string_view name) {
    return HoldsAnyOf(name, u"<>\"|?*");
}
bool HoldsControlCharacter(std::u16string_view name) {
    return AnyCodePoint(name, [](char32_t code) { return code < 0x20; });
}
bool HoldsBrowserReserved(std::u16string_view name) {
    return HoldsAnyOf(name, u"\"%*/:<>?\\|");
}
bool HoldsBrowserReplaced(std::u16string_view name) {
    return AnyCodePoint(name, [](char32_t code) {
        return InRanges(code, kBrowserReplaced) || IsNoncharacter(code);
    });
}
bool HoldsOtherSpace(std::u16string_view name) {
    return AnyCodePoint(name, [](char32_t code) { return InRanges(code, kBrowserSpaces); });
}
bool HasBrowserTrimmedEnd(std::u16string_view name) {
    return !name.empty() && (name.front() == u'.' || name.front() == u' ' || name.front() == u'~' ||
                             name.back() == u'.' || name.back() == u' ');
}
bool IsTooLongForWindows(std::u16string_view name) {
    return name.size() > kWindowsFileNameUnits;
}
bool IsTooLongForBrowser(std::u16string_view name) {
    // The longest name the browser still saves.
    constexpr std::size_t kBrowserNameBytes = 244;
    std::size_t bytes = 0;
    ForEachCodePoint(name, [&](char32_t code) { bytes += Utf8Size(code); });
    return bytes > kBrowserNameBytes;
}

constexpr const char* kUnpairedReason = "A file name cannot hold an unpaired UTF-16 surrogate.";

constexpr FileNameRule kLinuxRules[] = {
    {HoldsSlashOrNul, "A file name cannot hold \"/\", \"\\\" or NUL."},
    {HoldsUnpairedSurrogate, kUnpairedReason},
};

constexpr FileNameRule kWindowsRules[] = {
    {HoldsSlash,
     "A file name cannot hold \"/\" or \"\\\": it would name a file in another folder."},
    {HoldsColon,
     "A file name on Windows cannot hold \":\": it would name a stream of another file."},
    {HoldsWindowsReserved, "A file name on Windows cannot hold <, >, \", |, ? or *."},
    {HoldsControlCharacter, "A file name on Windows cannot hold NUL or another control character."},
    {HoldsUnpairedSurrogate, kUnpairedReason},
    // NTFS's and FAT's long names hold 255 UTF-16 units; the desktop's words for it.
    {IsTooLongForWindows, "File name too long"},
};

constexpr FileNameRule kBrowserRules[] = {
    {HoldsUnpairedSurrogate, kUnpairedReason},
    {HoldsBrowserReserved,
     "A file name in the browser cannot hold \", %, *, /, :, <, >, ?, \\ or |."},
    {HoldsBrowserReplaced,
     "A file name in the browser cannot hold a control or format character (such as NUL, a tab, a "
     "direction mark or a zero-width space), a line or paragraph separator or a noncharacter."},
    {HoldsOtherSpace,
     "A file name in the browser cannot hold a space other than the plain one (such as a no-break "
     "space)."},
    {HasBrowserTrimmedEnd,
     "A file name in the browser cannot begin with \".\", \" \" or \"~\", nor end with \".\" or "
     "\" \"."},
    {IsTooLongForBrowser, "File name too long"},
};

template <std::size_t First, std::size_t Second>
constexpr std::array<FileNameRule, First + Second> Joined(const FileNameRule (&first)[First],
                                                          const FileNameRule (&second)[Second]) {
    std::array<FileNameRule, First + Second> joined{};
    std::copy(first, first + First, joined.begin());
    std::copy(second, second + Second, joined.begin() + First);
    return joined;
}

constexpr auto kPageRules = Joined(kLinuxRules, kBrowserRules);

}  // namespace

constinit const FileNameRules kLinuxFileNames = kLinuxRules;
constinit const FileNameRules kWindowsFileNames = kWindowsRules;
constinit const FileNameRules kBrowserFileNames = kBrowserRules;
constinit const FileNameRules kPageFileNames = kPageRules;

const char* WhyNoPictureFileName(std::u16string_view fileName, FileNameRules rules) {
    for (const FileNameRule& rule : rules)
        if (rule.breaks(fileName))
            return rule.reason;
    return nullptr;
}

// The reason is appended unchanged, so it must already be UTF-8 and a full sentence, such as the
// texts the checks above return.
std::string CannotCreateFileMessage(std::u16string_view fileName, std::string_view reason) {
    return "Cannot create file \"" + ShownName(fileName) + "\". " + std::string(reason);
}

}  // namespace tamrin
