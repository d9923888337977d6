#pragma once

#include "keys.h"

#include <QChar>
#include <QKeyEvent>

#include <optional>

namespace tamrin {

// The character a key press types, as the programs' key-press handlers receive it: Esc gives 27
// and Enter 13; keys that type nothing (Shift, the arrows, ...) give none.
inline std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
            return QChar(kEscKey);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(kEnterKey);
        default:
            break;
    }
    const QString text = event.text();
    if (text.size() != 1)
        return std::nullopt;
    return text.front();
}

}  // namespace tamrin
