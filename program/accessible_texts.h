#pragma once

// What the controls and the figure say to assistive technology (a screen reader, voice
// control), in UTF-8. In Russian, the language the programs explain themselves in; a control's
// name begins with its caption, which stays as it is, so that the caption a user sees (or says,
// to voice control) is the name's start.

namespace tamrin::accessible {

inline constexpr const char* kStartName = "Start: начать построение";
inline constexpr const char* kStartDescription =
    "Рисует семейство треугольников для введённого смещения. Esc останавливает построение.";
inline constexpr const char* kCompactStartName = "V: начать построение";
inline constexpr const char* kCompactStartDescription =
    "Рисует семейство треугольников для введённого смещения. Построение нельзя прервать: до его "
    "конца окно не отвечает.";
inline constexpr const char* kExitName = "Button2: выйти из программы";
inline constexpr const char* kExitDescription =
    "Завершает программу; идущее построение сначала доходит до конца.";

inline constexpr const char* kOffsetName = "Смещение точки пересечения высот";
// Said after the range, which both fields share.
inline constexpr const char* kOffsetRange =
    "Расстояние от центра окружности до второго фокуса эллипса в радиусах окружности: число от "
    "-0,999 до 0,999, с запятой или точкой. Другой текст даёт 0.";
inline constexpr const char* kOffsetStarts = "Enter начинает построение, Esc останавливает его.";
inline constexpr const char* kCompactOffsetStarts = "Построение начинает кнопка V.";

inline constexpr const char* kEraseName = "Стирать";
inline constexpr const char* kEraseDescription =
    "Стирать каждый треугольник после показа; выключено, треугольники остаются на рисунке.";

inline constexpr const char* kExplanationName = "Пояснение";
inline constexpr const char* kExplanationPanelName = "Панель пояснения";

// The figure: the window surface the runs draw on.
inline constexpr const char* kFigureName = "Фигура";
inline constexpr const char* kFigureRunningName = "Фигура: идёт построение";
inline constexpr const char* kFigureDoneName = "Фигура: построение окончено";
inline constexpr const char* kFigureIdle =
    "Пока пусто. Здесь рисуется построение: окружность, вписанные в неё треугольники с общей "
    "точкой пересечения высот и их огибающая, эллипс.";
// What the figure's description begins with, during a run and after it.
inline constexpr const char* kFigureOffset = "Смещение h = %1.";
inline constexpr const char* kFigureProgress = "Пройдено %1 % оборота.";
inline constexpr const char* kFigureRunning = "На окне окружность, эллипс и треугольник семейства.";
inline constexpr const char* kFigureStopped = "Построение остановлено.";
inline constexpr const char* kCompactFigureDone =
    "На окне окружность, эллипс, три треугольника семейства, повёрнутые на пятую часть оборота "
    "друг относительно друга, и окружность Эйлера.";
inline constexpr const char* kFigureDoneSaving =
    "Окно снова пусто; итоговый рисунок: четыре треугольника семейства, эллипс, окружность "
    "Эйлера и оба фокуса.";
// After kFigureDoneSaving, with the file's name.
inline constexpr const char* kPictureSaved = "Рисунок записан в файл %1.";
inline constexpr const char* kPictureNotSaved = "Рисунок не записан в файл %1.";

}  // namespace tamrin::accessible
