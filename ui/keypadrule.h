#pragma once
// The entry rule shared by every keypad (password keypad, number keypads,
// tender dialog): a key adds its caption to the end of the entry, except
// that an entry which, trimmed, is exactly "0" is replaced by the caption.

#include <QString>

namespace ui {

inline QString keypadAppend(const QString& entry, const QString& caption) {
    return entry.trimmed() == QLatin1String("0") ? caption : entry + caption;
}

}  // namespace ui
