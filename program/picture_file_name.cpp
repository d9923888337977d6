#include "picture_file_name.h"

namespace tamrin {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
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

}  // namespace

const char* WhyNoPictureFileName(std::u16string_view fileName) {
    if (fileName.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos)
        return "A file name cannot hold \"/\", \"\\\" or NUL.";
    if (HasUnpairedSurrogate(fileName))
        return "A file name cannot hold an unpaired UTF-16 surrogate.";
    return nullptr;
}

}  // namespace tamrin
