#pragma once
// Moving lines between two open table bills ("Manage" on the tables board):
// guests who change tables or join another party take their lines along.
//
// Both sides stand on the open, unprinted table bills. A move is one
// transaction: the lines change bill, take the new bill's account and
// customer, and both bills' totals are summed again, so a line is never
// lost or doubled and a bill's totals always match its lines. Both bills
// are claimed for this till before anything moves and let go when the
// mover ends.

#include <QList>
#include <QSet>
#include <QString>

#include "data/db/value.h"
#include "data/money.h"
#include "platform/outcome.h"
#include "sale/tablesession.h"

class Tposmodule;
namespace db {
class Connection;
}

namespace restaurant {

inline const QString kNewTableQuestion =
    QStringLiteral("This Table not exist!! do you want to open a new Table");
inline const QString kMergeTemplate = QStringLiteral("merge.fr3");

struct MergeBill {
    db::Value id;
    QString tableNo;
};

struct MergeLine {
    db::Value id;
    QString descr;
    Money qty;
    Money total;
    QString prn;
};

class LineMover {
public:
    enum Side { From = 0, To = 1 };

    // `hall`: the hall a new table opened from the right side belongs to.
    explicit LineMover(Tposmodule& module, db::Value hall = {});
    ~LineMover();
    LineMover(const LineMover&) = delete;
    LineMover& operator=(const LineMover&) = delete;

    Tposmodule& m;

    // Reads the open, unprinted table bills: the left side on the first,
    // the right side on the second (or the first when there is one).
    Outcome open();
    const QList<MergeBill>& bills() const { return bills_; }
    // The side's bill; an empty bill when there is none.
    MergeBill bill(Side side) const;
    QList<MergeLine> lines(Side side) const;

    // The navigator under a side's table number.
    void first(Side side);
    void prior(Side side);
    void next(Side side);
    void last(Side side);

    // Puts the side on the open table `tableNo`; false when there is none
    // (the side stays where it was after the bills are read again).
    bool locate(Side side, const QString& tableNo);
    // A new open table `tableNo` in the mover's hall, on the right side.
    Outcome openNewTable(const QString& tableNo);
    // A tap on a side's table number: the keypad; an unknown table leaves
    // the left side on its first bill, and on the right side offers to open
    // it.
    Outcome chooseTable(Side side);

    // The source side's line on `row` (0-based) to the other side's bill.
    Outcome moveLine(Side source, int row);
    // Every line of the source side's bill to the other side's bill.
    Outcome moveAll(Side source);
    // "Ok": both bills' totals summed again from their lines.
    Outcome recomputeTotals();

    // The end of "Manage": the bills this mover emptied or opened are
    // removed when they are left without lines (and no other till works
    // on them); no other bill is touched.
    Outcome dropEmptyBills();

    // Lets go of the bills this mover claimed.
    void releaseAll();

private:
    Outcome reload();
    Outcome move(Side source, const db::Value& lineId);
    db::Value hall_;
    sale::TableSession session_;
    QList<MergeBill> bills_;
    QList<db::Value> touched_;
    int current_[2] = {-1, -1};
    QSet<qint64> claimed_;
};

}  // namespace restaurant
