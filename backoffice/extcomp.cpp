#include "backoffice/extcomp.h"

#include <QDebug>

#include "data/dataset.h"

namespace extcomp {

namespace {

const QString kColumns[] = {QStringLiteral("CODE"), QStringLiteral("MYTYPE"), QStringLiteral("COMPANY")};

QString caption(const QString& column) {
    if (column == QLatin1String("CODE")) return QStringLiteral("Code");
    if (column == QLatin1String("MYTYPE")) return QStringLiteral("Type");
    return QStringLiteral("Company");
}

Outcome fits(const Field& f, const QString& text) {
    if (f.size() > 0 && text.size() > f.size())
        return Outcome::refused(
            QStringLiteral("%1 holds at most %2 characters.").arg(caption(f.name())).arg(f.size()));
    return Outcome::done();
}

Outcome missingCode() {
    return Outcome::refused(QStringLiteral("Field 'CODE' must have a value."));
}

bool validRow(Dataset& codes, int row) {
    return codes.isActive() && row >= 0 && row < codes.recordCount();
}

}  // namespace

const QStringList& types() {
    static const QStringList list = {QStringLiteral("ITEM"), QStringLiteral("BARCODE")};
    return list;
}

Outcome addRow(Dataset& codes) {
    return attempt(QStringLiteral("The row could not be added."), [&] {
        codes.checkBrowseMode();
        codes.append();
        codes.post();
    });
}

Outcome deleteRow(Dataset& codes, int row) {
    if (!validRow(codes, row)) return Outcome::done();
    return attempt(QStringLiteral("The row could not be deleted."), [&] {
        codes.checkBrowseMode();
        codes.setRecNo(row + 1);
        codes.remove();
    });
}

Outcome setCell(Dataset& codes, int row, const QString& column, const QString& text) {
    if (!validRow(codes, row)) return Outcome::refused(QStringLiteral("There is no such row."));
    Field* f = codes.findField(column);
    if (!f) return Outcome::refused(QStringLiteral("There is no column %1.").arg(column));
    if (const Outcome o = fits(*f, text); !o) return o;
    if (column == QLatin1String("CODE") && text.trimmed().isEmpty()) return missingCode();
    return attempt(QStringLiteral("The row could not be changed."), [&] {
        codes.setRecNo(row + 1);
        codes.edit();
        try {
            f->setValue(text.isEmpty() ? db::Value() : db::Value(text));
            codes.post();
        } catch (const std::exception&) {
            if (codes.isEditing()) codes.cancel();
            throw;
        }
    });
}

Outcome saveAll(Dataset& codes) {
    if (!codes.isActive()) return Outcome::failed(QStringLiteral("The codes are not open."), QString());
    if (const Outcome posted =
            attempt(QStringLiteral("The row could not be posted."), [&] { codes.checkBrowseMode(); });
        !posted)
        return posted;
    // Checked here so that nothing reaches the database that it would refuse
    // halfway through.
    for (int row = 0; row < codes.recordCount(); ++row) {
        for (const QString& column : kColumns) {
            const Field& f = codes[column];
            const db::Value v = codes.valueAt(row, f.index());
            const QString text = v.isNull() ? QString() : v.toString();
            if (column == QLatin1String("CODE") && text.trimmed().isEmpty()) {
                codes.setRecNo(row + 1);
                return missingCode();
            }
            if (const Outcome o = fits(f, text); !o) {
                codes.setRecNo(row + 1);
                return o;
            }
        }
    }
    return attempt(QStringLiteral("The external company codes could not be saved."),
                   [&] { codes.applyUpdates(); });
}

void cancelAll(Dataset& codes) {
    try {
        codes.cancelUpdates();
    } catch (const std::exception& e) {
        qWarning() << "external companies, dropping the changes:" << e.what();
    }
}

}  // namespace extcomp
