#pragma once

#include <string_view>

namespace tamrin {

// Why fileName cannot name a picture file in the current directory, or nullptr when it can: a
// "/", "\" or NUL would name a file elsewhere (or nothing), and an unpaired UTF-16 surrogate has
// no UTF-8 form, so the system would be handed another file's name.
const char* WhyNoPictureFileName(std::u16string_view fileName);

}  // namespace tamrin
