/*
 * Builds, opens and closes the four read-only datasets behind the multi-price cards, and reads
 * category captions. The stock dataset has categ as its master, so it follows categ's current row.
 * The card queries get their where line from beforeOpen hooks, which re-read the place setting at
 * every open. Call order is make, then open (which first closes whatever is open), then close.
 * categoryCaptions turns the description rows into an ID-to-text lookup.
 */
#include "sale/multipricecards.h"

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/bill.h"

namespace sale {

namespace {

// Local files asked of the module at each open: items and both card queries use the first,
// descriptions use the second.
const QString kStockFile = QStringLiteral("stock.db");
const QString kDescrFile = QStringLiteral("detdescr.db");

// Line 1 of a card query: the items to sell, of this place when it has one.
void narrow(Tposmodule& m, Dataset& d, const QString& what) {
    // Slot 1 of the SQL, left empty in setSql for both card queries, receives the where clause.
    // For example, WHEREIS 5 gives "... STYPE in (19,26) and whereis=:whereis" with 5 bound.
    const int whereis = m.settingInt(QStringLiteral("WHEREIS"));
    if (whereis == 0) {
        d.setSqlLine(1, what);
    } else {
        d.setSqlLine(1, what + QStringLiteral(" and whereis=:whereis"));
        d.setParam(QStringLiteral("whereis"), whereis);
    }
}

// The dataset is created with the given parent and is set read-only before any SQL or connection
// is set.
Dataset* readOnly(const char* name, QObject* parent) {
    auto* d = new Dataset(QString::fromLatin1(name), parent);
    d->setReadOnly(true);
    return d;
}

}  // namespace

MultiPriceCards makeMultiPriceCards(Tposmodule& m, QObject* parent) {
    MultiPriceCards c;
    c.categ = readOnly("categ", parent);
    c.categ->setSql({QStringLiteral("select category,max(OFRE) as mycolor from stock"), QString(),
                     QStringLiteral("group by Category"), QStringLiteral("order by Category")});
    // The hook keeps a reference to m, so the module must outlive these datasets.
    c.categ->beforeOpen = [&m](Dataset& d) {
        narrow(m, d, QStringLiteral("where category is not null  and STYPE in (19,26)"));
    };
    c.stock = readOnly("stock", parent);
    c.stock->setSql(
        {QStringLiteral("select * from stock"), QString(), QStringLiteral("order by posorder,item")});
    // stock is tied to categ as its master, and its where line asks for :category.
    c.stock->setMasterSource(c.categ);
    c.stock->beforeOpen = [&m](Dataset& d) {
        narrow(m, d, QStringLiteral("where category=:category and STYPE in (19,26)"));
    };
    c.locstock = readOnly("locstock", parent);
    // locstock gets only a table name, with no SQL of its own.
    c.locstock->setTableName(QStringLiteral("stock"));
    // loccateg has its where line "mid=1" fixed in slot 1, and no hook narrows it.
    c.loccateg = readOnly("loccateg", parent);
    c.loccateg->setSql({QStringLiteral("select * from detdescr"), QStringLiteral("where mid=1"),
                        QStringLiteral("order by descr")});
    return c;
}

Outcome openMultiPriceCards(Tposmodule& m, const MultiPriceCards& c) {
    // Closing first lets a second showing swap connections and reopen from a closed state.
    closeMultiPriceCards(c);
    return attempt(QStringLiteral("The item cards could not be read."), [&] {
        db::Connection& items = m.local(kStockFile);
        db::Connection& descriptions = m.local(kDescrFile);
        // The three item datasets share the stock connection; loccateg alone uses the description
        // file.
        for (Dataset* d : {c.categ, c.stock, c.locstock}) d->setConnection(&items);
        c.loccateg->setConnection(&descriptions);
        // categ opens before stock, so the master is open when the detail opens. A throw anywhere
        // in this lambda becomes the failed Outcome with the message above.
        for (Dataset* d : {c.categ, c.stock, c.locstock, c.loccateg}) d->open();
    });
}

void closeMultiPriceCards(const MultiPriceCards& c) {
    // The null check lets this run on a default MultiPriceCards whose datasets were never made.
    for (Dataset* d : {c.stock, c.categ, c.loccateg, c.locstock})
        if (d) closeQuietly(*d);
}

QHash<QString, QString> categoryCaptions(Dataset& loccateg) {
    QHash<QString, QString> captions;
    // An inactive dataset gives an empty map, so every card falls back to having no caption.
    if (!loccateg.isActive()) return captions;
    // The field indexes are looked up once, not on every row.
    const int id = loccateg.fieldByName(QStringLiteral("ID")).index();
    const int descr = loccateg.fieldByName(QStringLiteral("DESCR")).index();
    // With duplicate IDs, QHash::insert keeps the last row's description.
    for (int row = 0; row < loccateg.recordCount(); ++row)
        captions.insert(loccateg.valueAt(row, id).toString(), loccateg.valueAt(row, descr).toString());
    return captions;
}

}  // namespace sale
