#pragma once

#include <QChar>
#include <QKeyEvent>

#include <optional>

namespace tamrin {

inline constexpr QChar kEscKey{27};
inline constexpr QChar kEnterKey{13};

// The character a key press types, as the programs' key-press handlers receive it: Esc gives 27
// and Enter 13; keys that type nothing (Shift, the arrows, ...) give none.
inline std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
            return kEscKey;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnterKey;
        default:
            break;
    }
    const QString text = event.text();
    if (text.size() != 1)
        return std::nullopt;
    return text.front();
}

}  // namespace tamrin
