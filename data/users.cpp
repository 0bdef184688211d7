#include "data/users.h"

#include "data/dataset.h"

namespace users {

bool isTrue(const QString& value) {
    return value == QLatin1String("True");
}

bool isYes(const QString& value) {
    if (value.isEmpty()) return false;
    const QChar c = value.at(0);
    return c == u'T' || c == u't' || c == u'Y' || c == u'y';
}

bool grants(const QString& value, Reading how) {
    return how == Reading::Exact ? isTrue(value) : isYes(value);
}

bool hasRight(const Dataset& userTable, const QString& column, Reading how) {
    if (!userTable.isActive()) return false;
    const Field* f = userTable.findField(column);
    if (!f) return false;
    return grants(f->asString(), how);
}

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
