#include "data/users.h"

namespace users {

QString shiftPassword(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        const ushort u = c.unicode();
        out += u < 256 ? QChar(ushort((u + kPasswordShift) & 0xFF)) : c;
    }
    return out;
}

}  // namespace users
