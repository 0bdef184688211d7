/*
 * Builds one query that sorts every bill of CURRFAC into open, booked, empty or sold and sums the
 * sold and open ones, then reads its single row into a CurrentZed. currentZedSql supplies the
 * query as lines, and currentZed joins them with newlines and runs them on the given connection.
 */
#include "backoffice/dayfigures.h"

#include "data/db/connection.h"

namespace dayfigures {

// The CASE is tested in order, so an IACTIVE of 'True', 'C' or 'D' makes a bill OPEN even when it
// has lines, 'BOOK' or 'MOB' makes it BOOK, and only then does a bill with no counted lines become
// EMPTY and the rest SALE. NET adds the lines' VAT unless the first CONFIGS row's VATTYPE is
// 'TTC': TOTAL 100, VAT 10 and DISCOUNT 5 give 105, or 95 under 'TTC'.
QStringList currentZedSql() {
    return {
        QStringLiteral(
            "with cfg as (select first 1 coalesce(VATTYPE, '') as VATTYPE from CONFIGS order by ID),"),
        // A booked table's blank line sells nothing.
        QStringLiteral("  lns as (select CURRFAC, coalesce(TOTAL, 0) as TOTAL, coalesce(VATAMOUNT, 0) as VAT "
                       "from ITEMS where coalesce(ITEM, '') <> '' or coalesce(TOTAL, 0) <> 0),"),
        QStringLiteral(
            "  bl as (select CURRFAC, sum(TOTAL) as TOTAL, sum(VAT) as VAT from lns group by CURRFAC),"),
        QStringLiteral("  b as (select case when c.IACTIVE in ('True', 'C', 'D') then 'OPEN' "
                       "when c.IACTIVE in ('BOOK', 'MOB') then 'BOOK' "
                       "when bl.CURRFAC is null then 'EMPTY' else 'SALE' end as STATE,"),
        QStringLiteral("    coalesce(bl.TOTAL, 0) + iif(cfg.VATTYPE = 'TTC', 0, coalesce(bl.VAT, 0)) - "
                       "coalesce(c.DISCOUNT, 0) as NET"),
        QStringLiteral("    from CURRFAC c cross join cfg left join bl on bl.CURRFAC = c.ID)"),
        QStringLiteral("select sum(iif(STATE = 'SALE', 1, 0)) as SALEBILLS, "
                       "coalesce(sum(iif(STATE = 'SALE', NET, 0)), 0) as SALES,"),
        QStringLiteral("  sum(iif(STATE = 'OPEN', 1, 0)) as OPENBILLS, "
                       "coalesce(sum(iif(STATE = 'OPEN', NET, 0)), 0) as OPENTOTAL from b"),
    };
}

CurrentZed currentZed(db::Connection& pos) {
    const db::Result r = pos.query(currentZedSql().join(u'\n'));
    CurrentZed z;
    // With no row returned the zeroed CurrentZed comes back. Columns are read by position, in the
    // select's order: SALEBILLS, SALES, OPENBILLS, OPENTOTAL.
    if (r.rows.empty()) return z;
    const db::Row& row = r.rows.front();
    z.saleBills = int(row[0].toInt());
    z.sales = row[1].toMoney();
    z.openBills = int(row[2].toInt());
    z.open = row[3].toMoney();
    return z;
}

}  // namespace dayfigures
