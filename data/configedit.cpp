/*
 * Edits the data module's cached settings row and halls for the settings window. setSetting checks
 * a text against the column's type and declared size before it puts the row into edit mode, and
 * resetPrinters empties the station and chef printer columns; both only change the cache. saveAll
 * first creates the job triggers and ignores their result, then applies the settings row and, only
 * if that succeeded, the halls, reopening each. cancelAll drops both caches and reopens them, and
 * printers() is a fixed table the window reads.
 */
#include "data/configedit.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/upgrade.h"

namespace configedit {

namespace {

// Every save failure reports this same message, whatever the database error was.
const QString kSaveError = QStringLiteral("Error To Save!!!");

// Writes a dataset's cached changes (a pending edit first) and reopens it.
void applyAndReopen(Dataset& ds) {
    // A closed dataset holds no cached rows, so there is nothing to write and nothing to reopen.
    if (!ds.isActive()) return;
    // The open edit is posted first, so its values join the cached changes that applyUpdates
    // writes.
    if (ds.isEditing()) ds.post();
    ds.applyUpdates();
    // Closing and opening again reads the rows back from the database, so the window shows what
    // was stored.
    ds.close();
    ds.open();
}

// The mirror of applyAndReopen: the open edit is cancelled and the cached changes are dropped
// before the rows are read again.
void discardAndReopen(Dataset& ds) {
    if (!ds.isActive()) return;
    if (ds.isEditing()) ds.cancel();
    ds.cancelUpdates();
    ds.close();
    ds.open();
}

}  // namespace

// Each entry holds the caption the window shows, the settings column and the picker's name.
// PINVOICE is here but not in resetPrinters.
const std::vector<Printer>& printers() {
    static const std::vector<Printer> list = {
        {QStringLiteral("KITCHEN"), QStringLiteral("KITCHEN"), QStringLiteral("cbkitchen")},
        {QStringLiteral("BAR"), QStringLiteral("BAR"), QStringLiteral("cbbar")},
        {QStringLiteral("COCKTAIL"), QStringLiteral("COCKTAIL"), QStringLiteral("cbcock")},
        {QStringLiteral("FAST FOOD"), QStringLiteral("FASTFOOD"), QStringLiteral("cbfast")},
        {QStringLiteral("OVEN"), QStringLiteral("OVEN"), QStringLiteral("cboven")},
        {QStringLiteral("BOUCHERY"), QStringLiteral("BOUCHERY"), QStringLiteral("cbbouch")},
        {QStringLiteral("SNACK"), QStringLiteral("SNACK"), QStringLiteral("cbsnack")},
        {QStringLiteral("CAFETERIA"), QStringLiteral("CAFETERIA"), QStringLiteral("CBCAFETERIA")},
        {QStringLiteral("PATESS."), QStringLiteral("PATESSERIE"), QStringLiteral("CBPATESSERIE")},
        {QStringLiteral("PIZZA"), QStringLiteral("PIZZA"), QStringLiteral("CBPIZZA")},
        {QStringLiteral("SHISHAZ"), QStringLiteral("SHISHAZ"), QStringLiteral("CBSHISHAZ")},
        {QStringLiteral("Chef Order"), QStringLiteral("ORDERCHEF"), QStringLiteral("AHMPrinterCombo1")},
        {QStringLiteral("Invoice Printer  : "), QStringLiteral("PINVOICE"), QStringLiteral("cbinvoice")},
    };
    return list;
}

Outcome setSetting(Dataset& configs, const QString& column, const QString& text, const QString& name) {
    // A blank name falls back to the column, so the refusal always names something.
    const QString field = name.trimmed().isEmpty() ? column : name.trimmed();
    Field* f = configs.findField(column);
    // Checked before edit(): on an empty dataset edit() would append a new settings row instead of
    // changing the existing one.
    if (!f || !configs.isActive() || configs.isEmpty())
        return Outcome::refused(QStringLiteral("The setting %1 cannot be changed here.").arg(field));
    const db::Type type = f->dataType();
    // Without this check coerce would cut the text silently. With a size of 10, a 12-character
    // text is refused and nothing changes.
    if ((type == db::Type::Text) && f->size() > 0 && text.size() > f->size())
        return Outcome::refused(QStringLiteral("%1 holds at most %2 characters.").arg(field).arg(f->size()));
    if (type == db::Type::Int || type == db::Type::Money || type == db::Type::Double) {
        const QString t = text.trimmed();
        // An empty text counts as a number because setAsString clears a numeric field on blank
        // text. An Int column also refuses a dot: "12" passes, "12.5" does not.
        const bool number = t.isEmpty() || Money::tryParse(t).has_value();
        if (!number || (type == db::Type::Int && t.contains(u'.')))
            return Outcome::refused(QStringLiteral("%1 takes a number.").arg(field));
    }
    // The edit and the assignment run inside attempt under the save message, so a failing field
    // handler is reported through the Outcome.
    return attempt(kSaveError, [&] {
        if (!configs.isEditing()) configs.edit();
        f->setAsString(text);
    });
}

void resetPrinters(Dataset& configs) {
    configs.edit();
    for (const char* column : {"KITCHEN", "BAR", "COCKTAIL", "OVEN", "FASTFOOD", "BOUCHERY", "SNACK",
                               "CAFETERIA", "PATESSERIE", "PIZZA", "SHISHAZ", "ORDERCHEF"})
        configs[QString::fromLatin1(column)].setValue(QString());
    configs.post();
}

int createJobTriggers(db::Connection& pos) {
    return upgrade::runChain(
        pos, {QStringLiteral("CREATE TRIGGER INVOICE2JOB FOR INVOICE2 BEFORE INSERT POSITION 0 AS\n"
                             "BEGIN\n"
                             "select max(jobid) from configs into new.job;\n"
                             "select max(departid) from configs into new.salesman;\n"
                             "END"),
              QStringLiteral("CREATE TRIGGER ITEMS2JOB FOR ITEMS2 BEFORE INSERT POSITION 0 AS\n"
                             "BEGIN\n"
                             "select max(jobid) from configs into new.job;\n"
                             "select max(departid) from configs into new.salesman;\n"
                             "END")});
}

Outcome saveAll(Tposmodule& m) {
    // Creating a trigger that already exists is allowed to fail, so the result is ignored and the
    // save goes on.
    createJobTriggers(m.pos());
    const Outcome settings = attempt(kSaveError, [&] { applyAndReopen(*m.CONFIGS); });
    // When the settings row fails, the halls are not applied and their changes stay in their
    // cache.
    if (!settings) return settings;
    return attempt(kSaveError, [&] { applyAndReopen(*m.ZALE); });
}

void cancelAll(Tposmodule& m) {
    // Each dataset is cancelled on its own: a failure on one is logged and the other is still
    // cancelled.
    for (Dataset* ds : {m.CONFIGS, m.ZALE}) {
        try {
            discardAndReopen(*ds);
        } catch (const std::exception& e) {
            qWarning() << "settings cancel:" << ds->name() << e.what();
        }
    }
}

}  // namespace configedit
