#pragma once

// The texts both programs show, whatever front end shows them, in UTF-8.

namespace tamrin {

inline constexpr const char* kApplicationTitle = "Tamrin";

// Both main windows' caption. Two spaces before "и", as the caption has always had them.
inline constexpr const char* kWindowCaption =
    "Эллипс как огибающая семейства треугольников с общей точкой пересечения высот  и "
    "вписанных в одну окружность";

}  // namespace tamrin
