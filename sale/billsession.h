#pragma once
// The life of the bills of one kind, in one place: which bills the bills
// query shows, the current bill chosen or started, its lines and totals,
// and what happens to it when the screen leaves it or closes it.
//
// Every sale screen works through a session of its kind; the main window
// only picks the screen. Nothing outside this layer rewrites the bills
// query or starts a bill.

#include <QString>

#include "data/db/connection.h"
#include "platform/outcome.h"
#include "sale/bill.h"
#include "sale/touchtotals.h"

class Tposmodule;

namespace sale {

// The bills query closed, without any filter and showing every bill, for
// the screens that choose their bills themselves.
void showEveryBill(Tposmodule& m);

// Where the bills query and its lines stand: the bills it shows, its filter
// and the current bill. Work that shows other bills on the data module's
// datasets while a screen is open on its bill (the tables board made for a
// delivery taken over a sale screen) puts them back afterwards, so the
// screen goes on with the bill it had.
class KeptBills {
public:
    explicit KeptBills(Tposmodule& m);
    // As noted: nothing is read again when nothing moved.
    Outcome restore();

private:
    bool unchanged() const;

    Tposmodule& m_;
    QString line_, filter_;
    bool filtered_ = false;
    bool billsOpen_ = false;
    bool linesOpen_ = false;
    bool linesCached_ = false;
    db::Value billId_;
};

enum class BillKind {
    Cash,      // the cash invoice: open cash bills ("C"), several waiting at once
    TakeAway,  // the touch cash screen: open cash bills, a new one is a "Take Away"
    // The multi-price screen: open cash bills and the delivery bills this
    // till is working on; it starts on a "Take Away" bill, and every further
    // bill is a "Delivery" bill in state "D".
    MultiPrice,
    // The tables and their table bill: the tables board chooses the bill
    // itself on the whole bills query (showEveryBill) — an open table
    // ("True"), a booked one ("BOOK") or a delivery bill ("D") — claims it
    // while its table bill screen is open, and the screen keeps a table's
    // lines in cached updates.
    Table,
};

class BillSession {
public:
    BillSession(Tposmodule& module, BillKind kind);
    virtual ~BillSession() = default;
    BillSession(const BillSession&) = delete;
    BillSession& operator=(const BillSession&) = delete;

    Tposmodule& m;
    BillKind kind() const { return kind_; }
    // How long a write on a bill waits for another till that holds it
    // before it says so (db::lockConflictMessage()).
    int lockWaitSeconds = 5;
    // The options of a transaction that waits that long.
    db::TransactionOptions waitingWrite() const;

    // The current bill and line (views on the data module's datasets).
    Bill bill() const;
    BillLine line() const;
    // The bill has lines / is printed (PRN "True") / is paid (PAID "True").
    bool hasLines() const;
    bool printed() const;
    bool paid() const;

    // Narrows the bills query to the open bills of the kind and opens it
    // with its lines.
    void showBills();
    // Closes the bills query and lets it show every bill again; every bill
    // this till holds is let go.
    void releaseBills();

    // A new bill of the kind, numbered, posted and current. A bill that
    // cannot get its number is not begun.
    Outcome startBill();
    // A new "Delivery" bill in state "D" (the multi-price screen's "New").
    Outcome startDeliveryBill();
    // The first open bill of the kind, else a new one.
    Outcome openWaitingOrNew();
    // After a bill closed: the open bills again, and a new one when none is
    // left. When neither works the till is left on no bill (the bills query
    // closed), never on another till's bill; startBill() starts from there.
    Outcome nextBill();
    // "New": another bill beside the current one, when that one has lines.
    Outcome newBesideCurrent();

    // A bill is worked on by one till at a time. The till that makes a bill
    // current claims it; another till is refused it until it is released
    // (when it leaves the screen or closes) or its till is gone (its
    // attachment to the database has ended).
    Outcome claim(const db::Value& billId);
    void release(const db::Value& billId);
    // Makes the bill on `row` (1-based) of the open bills current, when
    // this till can claim it; the bill that was current is released.
    Outcome choose(int row);
    // The closing's own claim: the bill must still be open and this till's.
    Outcome claimForClose();

    // The screen is left. Pending edits are saved (a line that cannot be
    // saved is dropped, and said so); an empty bill is removed when
    // `dropEmpty`. Gives whether the bill has lines.
    struct Left {
        Outcome outcome;
        bool billSaved = true;  // false: the bill's own edits were lost
        bool hasLines = false;
        db::Value billId;
    };
    Left leave(bool dropEmpty);
    // The cash invoice's end of a showing: the bill `billId` (when given)
    // leaves the open bills, and bills that were left without any line are
    // deleted.
    Outcome retire(const db::Value& billId);

    // Posts the line being edited, then the bill being edited.
    Outcome saveEdits();

    // The totals routine on the current bill.
    TouchTotals sumBill(const TotalsOptions& options = {});

private:
    // Stands on the first open bill this till can claim; false when there
    // is none.
    bool claimFirstOpen();
    Outcome startBill(const QString& tableNo, const QString& state);
    // No current bill: the bills query and its lines are closed.
    void standOnNone();
    Outcome saveLine();
    Outcome saveBill();
    BillKind kind_;
};

}  // namespace sale
