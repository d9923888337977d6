#pragma once

// What the controls both programs share do, as a screen reader names them (UTF-8).

namespace tamrin::windows {

inline constexpr const char* kStartName = "Начать построение";
inline constexpr const char* kStartDescription =
    "Строит треугольники и эллипс для введённого числа";
inline constexpr const char* kOffsetFieldName =
    "Расстояние от центра окружности до второго фокуса эллипса, от -0,999 до 0,999";

}  // namespace tamrin::windows
