/*
 * Converts between UTF-8, the API's wide strings and char16_t strings; only the UTF-8 direction
 * needs the system's converter.
 */
#include "wide_text.h"

#include "win32.h"

namespace tamrin::windows {

// The two copies below go unit by unit, so surrogate pairs survive only with equal widths.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty())
        return {};
    // With an explicit length, the size counts no terminator.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
    return wide;
}

std::u16string U16FromWide(std::wstring_view wide) {
    return std::u16string(wide.begin(), wide.end());
}

std::wstring WideFromU16(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

}  // namespace tamrin::windows
