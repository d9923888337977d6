#include "shortest_decimal.h"

#include <algorithm>

namespace tamrin {

namespace {

// Far beyond the decimal exponents a long double reaches (about ±4951), and far from overflow.
constexpr long long kExponentLimit = 1'000'000'000;

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

long long Saturated(long long value) {
    return std::clamp(value, -kExponentLimit, kExponentLimit);
}

// The written exponent, saturated digit by digit so that no number of digits overflows.
long long ReadExponent(std::string_view text, std::size_t pos) {
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long exponent = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentLimit);
    return negative ? -exponent : exponent;
}

}  // namespace

std::string ShortestDecimal(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos)
        return "0";
    const bool negative = text[pos] == '-';
    if (text[pos] == '+' || text[pos] == '-')
        ++pos;

    // The digits of the mantissa without its point, and how many stood before the point.
    std::string digits;
    long long beforePoint = 0;
    bool pastPoint = false;
    for (; pos < text.size() && (IsDigit(text[pos]) || text[pos] == '.'); ++pos) {
        if (text[pos] == '.') {
            pastPoint = true;
            continue;
        }
        // Leading zeros only move the point.
        if (digits.empty() && text[pos] == '0') {
            if (pastPoint)
                --beforePoint;
            continue;
        }
        digits += text[pos];
        if (!pastPoint)
            ++beforePoint;
    }
    const std::string sign = negative ? "-" : "";
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.empty())
        return sign + "0";

    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
        exponent = ReadExponent(text, pos + 1);
    return sign + "0." + digits + "e" + std::to_string(Saturated(beforePoint + exponent));
}

}  // namespace tamrin
