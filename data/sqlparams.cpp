#include "data/sqlparams.h"

namespace db {

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    // $ counts as a name character, so ":A$B" gives the name "A$B".
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or identifier: copy up to the closing quote ('' escapes).
            const QChar q = c;
            out.sql += c;
            ++i;
            while (i < n) {
                out.sql += sql[i];
                if (sql[i] == q) {
                    // A doubled quote inside the text is an escaped quote, not the end: 'it''s'
                    // stays one literal.
                    if (i + 1 < n && sql[i + 1] == q) {
                        out.sql += sql[i + 1];
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is left for the main loop to copy.
            const int end = sql.indexOf(u'\n', i);
            const int stop = end < 0 ? n : end;
            out.sql += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            const int stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u':') {
            // A double colon is copied as is, so "a::b" yields no parameter.
            if (i + 1 < n && sql[i + 1] == u':') {
                out.sql += QStringLiteral("::");
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            // A colon with no name character after it falls through and is copied as plain text.
            if (j > i + 1) {
                out.paramNames << sql.mid(i + 1, j - i - 1);
                out.sql += u'?';
                i = j;
                continue;
            }
        }
        out.sql += c;
        ++i;
    }
    return out;
}

}  // namespace db
