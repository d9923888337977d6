#include "picture_file_name.h"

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

}  // namespace

const char* WhyNoPictureFileName(std::u16string_view fileName) {
    if (fileName.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos)
        return "A file name cannot hold \"/\", \"\\\" or NUL.";
    if (HasUnpairedSurrogate(fileName))
        return "A file name cannot hold an unpaired UTF-16 surrogate.";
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
    return nullptr;
}

}  // namespace tamrin

namespace tamrin {

std::string CannotCreateFileMessage(std::u16string_view fileName, std::string_view reason) {
    return "Cannot create file \"" + ShownName(fileName) + "\". " + std::string(reason);
}

}  // namespace tamrin
