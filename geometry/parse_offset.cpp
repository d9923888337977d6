#include "extended.h"
#include "figure.h"

#include <locale.h>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tamrin {

namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// Whether text (commas already turned into points) has the accepted form, and whether its
// mantissa holds a digit at all: "." and "E5" are accepted and mean 0.
struct NumberForm {
    bool valid = false;
    bool hasMantissaDigits = false;
};

NumberForm ClassifyNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    if (pos == text.size())
        return {};

    const std::size_t mantissaStart = pos;
    pos = SkipDigits(text, pos);
    std::size_t digits = pos - mantissaStart;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionStart = ++pos;
        pos = SkipDigits(text, pos);
        digits += pos - fractionStart;
    }
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const std::size_t exponentStart = pos;
        pos = SkipDigits(text, pos);
        if (pos == exponentStart)
            return {};
    }
    if (pos != text.size() || pos == mantissaStart)
        return {};
    return {true, digits > 0};
}

// The C library's reader in the "C" locale: Qt switches the process to the user's locale,
// and a Windows process may be in one too; its decimal separator may be a comma.
#if defined(_WIN32)
// Windows' C library has no reader that takes a locale: the process's numeric locale is "C" for
// the call and is then put back. Nothing else runs meanwhile, as the programs have one thread.
long double ReadInTheCLocale(const std::string& text) {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
    errno = 0;
    const long double value = std::strtold(text.c_str(), nullptr);
    const int error = errno;
    std::setlocale(LC_NUMERIC, previous.c_str());
    errno = error;
    return value;
}
#else
long double ReadInTheCLocale(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    errno = 0;
    return strtold_l(text.c_str(), nullptr, cLocale);
}
#endif

// An overflow of the platform's long double is one of the extended format too, as both have
// the same exponent range.
Extended ReadExtended(const std::string& text) {
    const long double value = ReadInTheCLocale(text);
    if (errno == ERANGE && std::isinf(value))
        throw FloatingPointOverflow();
    return ExtendedFromDecimal(text, value);
}

}  // namespace

double ParseOffset(std::string_view typed) {
    std::string text(typed);
    for (char& ch : text) {
        if (ch == ',')
            ch = '.';
    }

    const NumberForm form = ClassifyNumber(text);
    if (!form.valid || !form.hasMantissaDigits)
        return 0;

    // Formed in extended precision, then stored as a double: that store is what overflows.
    const double h = static_cast<double>(ReadExtended(text));
    if (std::isinf(h))
        throw FloatingPointOverflow();
    if (std::fabs(h) >= 1)
        return 0;
    return h;
}

}  // namespace tamrin
