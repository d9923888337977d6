#include "run_window.h"

#include "figure.h"

namespace tamrin {

double ParseTypedOffset(std::u16string_view typed) {
    std::string text;
    text.reserve(typed.size());
    // Any other character keeps the text from being a number; one that is none in ASCII does.
    for (char16_t unit : typed)
        text.push_back(unit < 0x80 ? char(unit) : '\x7F');
    return ParseOffset(text);
}

}  // namespace tamrin
