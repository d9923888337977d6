#pragma once

// Where each control of the two windows stands and how large it is, at 96 dpi, with its caption:
// every front end places its controls by these and scales them as its screen asks.

#include <string_view>

namespace tamrin {

// A place in the parent's client area, at 96 dpi.
struct ControlPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlFace {
    std::string_view name;  // the control's name in its window
    ControlPlace place;
    std::string_view caption;  // UTF-8; empty for a field that starts empty
};

struct ControlFont {
    std::string_view face;
    int pixelHeight = 0;  // of the characters, at 96 dpi
    bool bold = false;
};

// The windows' own font, which their controls take, and the memo's.
inline constexpr ControlFont kFormFont{"MS Sans Serif", 11, false};
inline constexpr ControlFont kMemoFont{"Arial", 15, true};

namespace demonstrator_places {

inline constexpr ControlFace kButton1{"Button1", {8, 168, 65, 25}, "Start"};
inline constexpr ControlFace kEdit1{"Edit1", {8, 120, 65, 21}, ""};
inline constexpr ControlFace kPanel1{"Panel1", {744, 0, 265, 737}, ""};
// In the panel, which holds it.
inline constexpr ControlFace kMemo{"Memo", {8, 8, 249, 721}, "Memo"};
// The narrowest it is: it grows to the right where its font's caption is wider.
inline constexpr ControlFace kCheckBox{"CheckBox", {8, 144, 65, 17}, "Стирать"};
inline constexpr ControlFace kButton2{"Button2", {8, 88, 65, 25}, "Button2"};

inline constexpr ControlFace kControls[] = {kButton1, kEdit1, kPanel1, kMemo, kCheckBox, kButton2};

}  // namespace demonstrator_places

namespace compact_places {

inline constexpr ControlFace kButton1{"Button1", {984, 0, 25, 25}, "V"};
inline constexpr ControlFace kEdit1{"Edit1", {856, 0, 121, 21}, ""};

inline constexpr ControlFace kControls[] = {kButton1, kEdit1};

// Where the window is and how large, frame included, when it is not maximised.
inline constexpr ControlPlace kNormalFrame{2, 268, 1017, 480};

}  // namespace compact_places

}  // namespace tamrin
