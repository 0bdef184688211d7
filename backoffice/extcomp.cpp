/*
 * Edits the EXTCOMP code table held in a dataset whose pending changes are applied with
 * applyUpdates. setCell, addRow and deleteRow change one cell or row at a time. check compares
 * every row against what the database holds now and validates only new or changed rows. saveAll
 * applies the changes once check passes, and cancelAll drops them. A type is ITEM or BARCODE and
 * may be typed as a prefix that fits only one of them. Rows are zero-based in calls and one-based
 * in messages, and the dataset's record number is row + 1.
 */
#include "backoffice/extcomp.h"

#include <QDebug>
#include <map>

#include "data/dataset.h"

namespace extcomp {

namespace {

const QString kCode = QStringLiteral("CODE");
const QString kType = QStringLiteral("MYTYPE");
const QString kCompany = QStringLiteral("COMPANY");
const QString kColumns[] = {kCode, kType, kCompany};

// Any column other than CODE or MYTYPE gets the Company caption.
QString caption(const QString& column) {
    if (column == kCode) return QStringLiteral("Code");
    if (column == kType) return QStringLiteral("Type");
    return QStringLiteral("Company");
}

// A size of zero or less sets no limit; with size 10, an 11-character text is refused.
Outcome fits(const Field& f, const QString& text) {
    if (f.size() > 0 && text.size() > f.size())
        return Outcome::refused(
            QStringLiteral("%1 holds at most %2 characters.").arg(caption(f.name())).arg(f.size()));
    return Outcome::done();
}

Outcome missingCode() {
    return Outcome::refused(QStringLiteral("Field 'CODE' must have a value."));
}

Outcome noSuchType() {
    return Outcome::refused(QStringLiteral("Type is %1.").arg(types().join(QStringLiteral(" or "))));
}

// otherRow is zero-based, so it is shown as otherRow + 1 to match the row numbers in other
// messages.
Outcome codeTaken(const QString& code, int otherRow) {
    return Outcome::refused(QStringLiteral("Code %1 is already in row %2.").arg(code).arg(otherRow + 1));
}

bool validRow(Dataset& codes, int row) {
    return codes.isActive() && row >= 0 && row < codes.recordCount();
}

// Null becomes an empty string, so a null cell and an empty one compare equal in every check
// below.
QString text(const db::Value& v) {
    return v.isNull() ? QString() : v.toString();
}

QString cell(Dataset& codes, int row, const QString& column) {
    return text(codes.valueAt(row, codes[column].index()));
}

// The other row of the cache that holds `code`, if any.
std::optional<int> holderOf(Dataset& codes, const QString& code, int except) {
    for (int row = 0; row < codes.recordCount(); ++row)
        if (row != except && cell(codes, row, kCode) == code) return row;
    return std::nullopt;
}

struct Values {
    QString code, type, company;
    bool operator==(const Values&) const = default;
    QString shown() const { return QStringLiteral("%1, %2, %3").arg(code, type, company); }
};

Values valuesOf(Dataset& codes, int row) {
    return {cell(codes, row, kCode), cell(codes, row, kType), cell(codes, row, kCompany)};
}

// "no type and no company" for what a row lacks, or nothing when it is whole.
QString lacking(const Values& v) {
    // The type is tested untrimmed, unlike the code and company. With all three missing the result
    // reads "no code, no type and no company"; with exactly one missing it is that phrase alone.
    QStringList missing;
    if (v.code.trimmed().isEmpty()) missing << QStringLiteral("no code");
    if (v.type.isEmpty()) missing << QStringLiteral("no type");
    if (v.company.trimmed().isEmpty()) missing << QStringLiteral("no company");
    if (missing.size() <= 1) return missing.join(QString());
    const QString last = missing.takeLast();
    return missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The stored codes by key, as the database holds them now.
std::map<QString, Values> storedRows(Dataset& codes) {
    // Keyed by the ID column's text, so check can pair each row with its stored state through the
    // row's own ID.
    std::map<QString, Values> stored;
    db::Connection* c = codes.connection();
    if (!c) throw std::runtime_error("the codes have no database");
    for (const db::Row& r : c->query(QStringLiteral("select ID, CODE, MYTYPE, COMPANY from EXTCOMP")).rows)
        stored[text(r[0])] = {text(r[1]), text(r[2]), text(r[3])};
    return stored;
}

// The row's faults as the user reads them, or done.
Outcome checkRow(Dataset& codes, int row, const Values& v, bool codeChanged) {
    // Faults are reported in order: missing values first, then a type outside the list, then any
    // column over its size. A duplicate code is looked for only when codeChanged, so rows whose
    // code is unchanged are not refused for duplicates.
    if (const QString missing = lacking(v); !missing.isEmpty())
        return Outcome::refused(
            QStringLiteral("Row %1 has %2: a row is saved with its code, type and company.")
                .arg(row + 1)
                .arg(missing));
    if (!types().contains(v.type)) return noSuchType();
    for (const QString& column : kColumns) {
        const Field& f = codes[column];
        if (const Outcome o = fits(f, cell(codes, row, column)); !o) return o;
    }
    if (codeChanged)
        if (const std::optional<int> other = holderOf(codes, v.code, row)) return codeTaken(v.code, *other);
    return Outcome::done();
}

}  // namespace

const QStringList& types() {
    static const QStringList list = {QStringLiteral("ITEM"), QStringLiteral("BARCODE")};
    return list;
}

// Blank input gives an empty string, which setCell stores as null. A case-insensitive exact match
// wins at once; otherwise a single prefix match is used, so "b" gives "BARCODE". Two prefix
// matches, or none, give nullopt.
std::optional<QString> typeNamed(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QString();
    std::optional<QString> started;
    for (const QString& type : types()) {
        if (type.compare(t, Qt::CaseInsensitive) == 0) return type;
        if (type.startsWith(t, Qt::CaseInsensitive)) {
            if (started) return std::nullopt;
            started = type;
        }
    }
    return started;
}

// The appended row is posted empty at once, and check refuses it until its code, type and company
// are set.
Outcome addRow(Dataset& codes) {
    return attempt(QStringLiteral("The row could not be added."), [&] {
        codes.checkBrowseMode();
        codes.append();
        codes.post();
    });
}

Outcome deleteRow(Dataset& codes, int row) {
    // A closed dataset or an out-of-range row deletes nothing and counts as done.
    if (!validRow(codes, row)) return Outcome::done();
    return attempt(QStringLiteral("The row could not be deleted."), [&] {
        codes.checkBrowseMode();
        codes.setRecNo(row + 1);
        codes.remove();
    });
}

Outcome setCell(Dataset& codes, int row, const QString& column, const QString& typed) {
    if (!validRow(codes, row)) return Outcome::refused(QStringLiteral("There is no such row."));
    Field* f = codes.findField(column);
    if (!f) return Outcome::refused(QStringLiteral("There is no column %1.").arg(column));
    QString value = typed;
    // The type is turned into its full name before the size check, so the stored form is what gets
    // measured.
    if (column == kType) {
        const std::optional<QString> type = typeNamed(typed);
        if (!type) return noSuchType();
        value = *type;
    }
    if (const Outcome o = fits(*f, value); !o) return o;
    // The code must be non-blank and must not match any other row, and reading the rows is wrapped
    // so that a read error becomes a failure instead of an exception.
    if (column == kCode) {
        if (value.trimmed().isEmpty()) return missingCode();
        if (const Outcome free = attempt(QStringLiteral("The codes could not be read."),
                                         [&] {
                                             const std::optional<int> other = holderOf(codes, value, row);
                                             return other ? codeTaken(value, *other) : Outcome::done();
                                         });
            !free)
            return free;
    }
    return attempt(QStringLiteral("The row could not be changed."), [&] {
        codes.setRecNo(row + 1);
        codes.edit();
        // If the value or the post throws, the edit is cancelled so the dataset is not left in
        // edit mode, and the error is rethrown for attempt to report.
        try {
            f->setValue(value.isEmpty() ? db::Value() : db::Value(value));
            codes.post();
        } catch (const std::exception&) {
            if (codes.isEditing()) codes.cancel();
            throw;
        }
    });
}

Outcome check(Dataset& codes, QStringList* overwrites) {
    // overwrites is cleared first and filled only when every row passes. Each entry is "old ->
    // new" for a changed stored row; added rows are not listed.
    if (overwrites) overwrites->clear();
    if (!codes.isActive()) return Outcome::failed(QStringLiteral("The codes are not open."), QString());
    if (const Outcome posted =
            attempt(QStringLiteral("The row could not be posted."), [&] { codes.checkBrowseMode(); });
        !posted)
        return posted;
    std::map<QString, Values> stored;
    if (const Outcome read = attempt(QStringLiteral("The stored codes could not be read."),
                                     [&] { stored = storedRows(codes); });
        !read)
        return read;
    // Checked here so that nothing reaches the database that it would refuse
    // halfway through, and no half-filled row at all.
    QStringList changed;
    for (int row = 0; row < codes.recordCount(); ++row) {
        const Values now = valuesOf(codes, row);
        // A row whose ID is not among the stored rows counts as added. Unchanged stored rows are
        // skipped, so older rows that would fail today's rules are left alone.
        const auto was = stored.find(cell(codes, row, QStringLiteral("ID")));
        const bool added = was == stored.end();
        if (!added && was->second == now) continue;
        if (const Outcome o = checkRow(codes, row, now, added || was->second.code != now.code); !o) {
            // On the first bad row the dataset moves to that row, at record row + 1, and that
            // fault is returned.
            codes.setRecNo(row + 1);
            return o;
        }
        if (!added) changed << QStringLiteral("%1 -> %2").arg(was->second.shown(), now.shown());
    }
    if (overwrites) *overwrites = changed;
    return Outcome::done();
}

Outcome saveAll(Dataset& codes) {
    // No overwrites list is passed, so any changed rows are saved without being listed.
    if (const Outcome o = check(codes); !o) return o;
    return attempt(QStringLiteral("The external company codes could not be saved."),
                   [&] { codes.applyUpdates(); });
}

// A failure while dropping the changes is logged rather than thrown, so this call never fails.
void cancelAll(Dataset& codes) {
    try {
        codes.cancelUpdates();
    } catch (const std::exception& e) {
        qWarning() << "external companies, dropping the changes:" << e.what();
    }
}

}  // namespace extcomp
