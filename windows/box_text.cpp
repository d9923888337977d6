/*
 * Breaks a text into lines that fit a given width. One routine finds where a single line stops,
 * the next copies line after line and repairs the isolates at each break, and the outermost
 * supplies the limit and a pixel measure from the screen and the message font. The measure is
 * passed in as a function, so the breaking itself needs no device context.
 */
#include "box_text.h"

#include "win32.h"

#include <vector>

namespace tamrin::windows {

namespace {

constexpr wchar_t kFirstIsolate = 0x2066;  // LRI, RLI, FSI
constexpr wchar_t kLastIsolate = 0x2068;
constexpr wchar_t kPopIsolate = 0x2069;

bool IsLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Where the line that begins at text[begin] ends: after its last space that keeps it within
// maxWidth, else before the first character that does not fit (at least one character).
std::size_t LineEnd(std::wstring_view text, std::size_t begin,
                    const std::function<int(std::wstring_view)>& width, int maxWidth) {
    std::size_t end = begin;
    std::size_t lastSpace = std::wstring_view::npos;
    while (end < text.size() && text[end] != L'\n') {
        std::size_t next = end + 1;
        // Steps over a surrogate pair as one character, so that a break cannot separate its
        // halves.
        if (next < text.size() && IsLowSurrogate(text[next]))
            ++next;
        // At one unit per character and maxWidth 5, "ab cdefg" overflows at 'e' and the line ends
        // at 3, after the space; "abcdefg" has no space and ends at 5. Without end > begin, a
        // first character that is itself too wide would keep WrapBoxText from advancing.
        if (width(text.substr(begin, next - begin)) > maxWidth && end > begin)
            return lastSpace != std::wstring_view::npos ? lastSpace + 1 : end;
        if (text[end] == L' ')
            lastSpace = end;
        end = next;
    }
    return end;
}

}  // namespace

std::wstring WrapBoxText(std::wstring_view text, const std::function<int(std::wstring_view)>& width,
                         int maxWidth) {
    std::wstring out;
    std::vector<wchar_t> open;  // the isolates open where the line breaks
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = LineEnd(text, begin, width, maxWidth);
        for (std::size_t i = begin; i < end; ++i) {
            const wchar_t unit = text[i];
            out += unit;
            if (unit >= kFirstIsolate && unit <= kLastIsolate)
                open.push_back(unit);
            else if (unit == kPopIsolate && !open.empty())
                open.pop_back();
        }
        if (end == text.size())
            break;
        const bool ownBreak = text[end] == L'\n';
        out.append(open.size(), kPopIsolate);
        out += L'\n';
        out.append(open.begin(), open.end());
        // The text's own newline was replaced by the one just written, so it is skipped; a wrapped
        // break drops no character.
        begin = end + (ownBreak ? 1 : 0);
    }
    return out;
}

std::wstring WrapForMessageBox(std::wstring_view text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // Room for the box's icon and margins beside the text.
    const int maxWidth =
        int(monitor.rcWork.right - monitor.rcWork.left) * 3 / 4 - 4 * GetSystemMetrics(SM_CXICON);

    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ old = SelectObject(dc, font);
    const auto width = [dc](std::wstring_view line) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.data(), int(line.size()), &size);
        return int(size.cx);
    };
    std::wstring wrapped = WrapBoxText(text, width, maxWidth);
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return wrapped;
}

}  // namespace tamrin::windows
