/*
 * Records each day close and lets the old Z report show past closes again. recordClose adds one
 * CLOSEDDAYS row built from the first INVOICE header and from the CURRFAC bills that are not open
 * tables. closesOn lists the day-header ids found among the ITEMS3 lines of a date.
 * previewClosesOn puts each id, one at a time, into a one-row memory dataset and previews the
 * template once per close; the report reads that dataset only while it is registered.
 */
#include "backoffice/closeddays.h"

#include "backoffice/preview.h"
#include "data/db/connection.h"
#include "platform/dateformat.h"
#include "platform/report/report.h"
#include "ui/p_repmodule.h"

namespace closeddays {

void recordClose(db::Connection& pos) {
    // A missing table is not an error here: the function writes nothing and the caller's posting
    // goes on.
    if (!pos.tableExists(kTable)) return;
    // "first 1 … order by h.ID" takes the header with the lowest ID, so an empty INVOICE inserts
    // nothing. "is distinct from 'True'" also counts bills whose IACTIVE is null, and coalesce
    // turns the sums into 0 when no bill qualifies.
    pos.exec(QStringLiteral(
        "insert into CLOSEDDAYS (MID, FDATE, CLOSED, BILLS, SUBTOTAL, DISCOUNT, VAT, TOTAL) "
        "select first 1 h.ID, h.FDATE, current_timestamp, "
        "  (select count(*) from CURRFAC where IACTIVE is distinct from 'True'), "
        "  (select coalesce(sum(SUBTOTAL), 0) from CURRFAC where IACTIVE is distinct from 'True'), "
        "  (select coalesce(sum(DISCOUNT), 0) from CURRFAC where IACTIVE is distinct from 'True'), "
        "  (select coalesce(sum(VAT), 0) from CURRFAC where IACTIVE is distinct from 'True'), "
        "  (select coalesce(sum(TOTAL), 0) from CURRFAC where IACTIVE is distinct from 'True') "
        "from INVOICE h order by h.ID"));
}

QList<Close> closesOn(db::Connection& pos, const QDate& date) {
    // Grouping by MID gives one row per close. Ordering by max(ID) sorts the closes by their last
    // written line: MID 12 with lines up to 900 comes before MID 15 with lines up to 1400.
    const db::Result r = pos.query(
        QStringLiteral("select MID, max(ID) from ITEMS3 where FDATE = ? group by MID order by 2"), {date});
    QList<Close> out;
    for (const db::Row& row : r.rows) out.append({row[0].toString(), date});
    return out;
}

Outcome previewClosesOn(db::Connection& pos, Trepmodule& rep, const QDate& date, QWidget* parent) {
    QList<Close> closes;
    // The read runs through attempt, and its outcome is returned as it is when it is not a
    // success.
    if (Outcome o = attempt(QStringLiteral("The closed days could not be read."),
                            [&] { closes = closesOn(pos, date); });
        !o)
        return o;
    if (closes.isEmpty())
        return Outcome::refused(QStringLiteral("No day was closed on %1.")
                                    .arg(date.toString(QString::fromLatin1(platform::kDateFormat))));
    report::MemoryDataSet chosen({QStringLiteral("MID"), QStringLiteral("FDATE")});
    rep.registerDataset(kDataset, &chosen);
    Outcome o = Outcome::done();
    for (const Close& c : closes) {
        // Cleared before each close so that the report sees exactly one row, the MID of the close
        // being previewed.
        chosen.clear();
        chosen.addRow({report::Value(c.mid), report::Value(c.date)});
        o = backoffice::previewTemplate(rep.frxReport1, kTemplate, parent, true);
        // Stops at the first preview that does not succeed; that outcome becomes the result.
        if (!o) break;
    }
    // Reached after the loop on every path. `chosen` is a local, so the report must not keep it
    // registered once this function returns.
    rep.unregisterDataset(kDataset);
    return o;
}

}  // namespace closeddays
