#pragma once

#include <string>
#include <string_view>

namespace tamrin::windows {

// UTF-8 (the programs' texts) as the UTF-16 the W functions take; invalid sequences become
// U+FFFD, as Windows' own converter makes them.
std::wstring WideFromUtf8(std::string_view utf8);

// The same UTF-16 in the program's and the API's spelling: wchar_t is 16 bits on Windows.
std::u16string U16FromWide(std::wstring_view wide);
std::wstring WideFromU16(std::u16string_view text);

}  // namespace tamrin::windows
