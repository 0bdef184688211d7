#pragma once
// Named parameters in SQL text (":myitem") turned into positional ones ("?").

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql {
    QString sql;             // the text with every :name replaced by ?
    QStringList paramNames;  // in order of appearance, as written (a name may repeat)
};

// Leaves quoted texts, quoted identifiers and comments alone; "::" is kept.
ParsedSql parseNamedParams(const QString& sql);

}  // namespace db
