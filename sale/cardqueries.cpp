#include "sale/cardqueries.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/bill.h"

namespace touch {

CardQueries makeCardQueries(Tposmodule& m, QObject* owner) {
    CardQueries q;
    db::Connection* pos = &m.pos();
    Tposmodule* module = &m;

    q.categ = new Dataset(QStringLiteral("categ"), owner);
    q.categ->setConnection(pos);
    q.categ->setSql(
        {QStringLiteral("select * from detdescr  where mid=1 and id in ( select cast(category as integer) "
                        "from stock"),
         QString(), QStringLiteral(")"), QString(), QStringLiteral("order   by myrate, id")});
    q.categ->setReadOnly(true);
    // When WHEREIS is 0 the query keeps only the STYPE filter. Any other value also filters on the
    // whereis column, which is bound as an integer.
    q.categ->beforeOpen = [module](Dataset& d) {
        const int whereis = module->settingInt(QStringLiteral("WHEREIS"));
        if (whereis == 0) {
            d.setSqlLine(1, QStringLiteral("where  STYPE in (19,26)  "));
        } else {
            d.setSqlLine(1, QStringLiteral("where  STYPE in (19,26)  and cast(whereis as integer)=:whereis"));
            d.setParam(QStringLiteral("whereis"), whereis);
        }
    };

    q.stock = new Dataset(QStringLiteral("stock"), owner);
    q.stock->setConnection(pos);
    q.stock->setSql(
        {QStringLiteral("select * from stock"), QString(), QStringLiteral("order by posorder,item")});
    q.stock->setReadOnly(true);
    q.stock->setMasterSource(q.categ);
    q.stock->beforeOpen = [module](Dataset& d) {
        const int whereis = module->settingInt(QStringLiteral("WHEREIS"));
        if (whereis == 0) {
            d.setSqlLine(1, QStringLiteral("where cast(category as integer)=:id and STYPE in (19,26)"));
        } else {
            d.setSqlLine(1, QStringLiteral("where cast(category as integer)=:id and STYPE in (19,26) and "
                                           "whereis=:whereis"));
            // Here whereis is bound as the text of the number, and the column is compared without
            // a cast.
            d.setParam(QStringLiteral("whereis"), QString::number(whereis));
        }
    };

    q.locstock = new Dataset(QStringLiteral("locstock"), owner);
    q.locstock->setConnection(pos);
    q.locstock->setTableName(QStringLiteral("STOCK"));
    q.locstock->setReadOnly(true);

    q.loccateg = new Dataset(QStringLiteral("loccateg"), owner);
    q.loccateg->setConnection(pos);
    q.loccateg->setSql({QStringLiteral("select * from detdescr"), QStringLiteral("where mid=1"),
                        QStringLiteral("order by descr")});
    q.loccateg->setReadOnly(true);
    return q;
}

void reopenCardQueries(const CardQueries& q, const QString& screen) {
    // Each dataset is closed and opened inside its own try block, so a failure in one is only
    // logged and the loop goes on to the rest.
    for (Dataset* d : {q.categ, q.stock, q.locstock, q.loccateg}) {
        try {
            d->close();
            d->open();
        } catch (const std::exception& e) {
            qWarning() << screen << "," << d->name() << ":" << e.what();
        }
    }
}

void closeCardQueries(const CardQueries& q) {
    // The order is stock before categ and loccateg before locstock.
    for (Dataset* d : {q.stock, q.categ, q.loccateg, q.locstock}) sale::closeQuietly(*d);
}

}  // namespace touch
