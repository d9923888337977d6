#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tamrin {

// One thing a file name must not do, and the reason given when it does.
struct FileNameRule {
    bool (*breaks)(std::u16string_view fileName);
    const char* reason;
};
// Rules checked in order: the first one broken gives the reason.
using FileNameRules = std::span<const FileNameRule>;

// On Linux: a "/", "\" or NUL would name a file elsewhere (or nothing), and an unpaired UTF-16
// surrogate has no UTF-8 form, so the system would be handed another file's name.
extern const FileNameRules kLinuxFileNames;

// On Windows: "/" and "\" name another folder; a ":" names a stream of another file ("F_0:5.bmp"
// is the stream "5.bmp" of "F_0"); "<", ">", "\"", "|", "?", "*", NUL and the control characters
// 1 to 31 are not allowed in a Windows file name. An unpaired surrogate is refused as on Linux:
// it is no character, and the name would be shown as another. A name over
// kWindowsFileNameUnits is too long.
extern const FileNameRules kWindowsFileNames;

// The most UTF-16 units a file name has on Windows' file systems.
inline constexpr std::size_t kWindowsFileNameUnits = 255;

// What a browser would not save as a download under exactly that name. Measured: Chromium puts
// "_" for a control or format character (bidi marks and zero-width ones among them), a
// noncharacter and any of " * / : < > ? \ |, drops a leading and a trailing ".", puts "_" for a
// leading "~" or space and a trailing space, and drops without a word a download whose name has
// 245 UTF-8 bytes or more; Firefox also puts "_" for "%", a plain space for other spaces, and
// drops line and paragraph separators.
extern const FileNameRules kBrowserFileNames;

// The page's: Linux's rules first, so that a name the desktop refuses gets the desktop's
// reason, then the browser's.
extern const FileNameRules kPageFileNames;

// Why fileName cannot name a picture file in the current directory under those rules, or
// nullptr when it can.
const char* WhyNoPictureFileName(std::u16string_view fileName, FileNameRules rules);

// The text, in UTF-8, of the error a picture file that cannot be created raises: its name and
// why. The name stands between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE
// (each of its lines, its own isolates balanced), so that no direction mark or right-to-left
// letter in it reorders the rest of the text. A NUL in the name shows as the symbol for NUL, so
// that it does not cut the text short; an unpaired surrogate as "?", as Qt writes one in UTF-8.
std::string CannotCreateFileMessage(std::u16string_view fileName, std::string_view reason);

}  // namespace tamrin
