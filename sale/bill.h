#pragma once
// Typed access to the current bill and its lines.
//
// The data module keeps the bills (CURRFAC) and their lines (ITEMS) as
// datasets; the sale code reads and writes them only through these views,
// so the column names and the flag texts they hold are written here once.
// A view is a thin handle on a dataset: it holds no copy of the row, and a
// setter assigns the field at once (so the lines' arithmetic runs on every
// change of a quantity, pack, price, discount or VAT, as it must).

#include <QDateTime>
#include <QString>
#include <QTime>
#include <exception>
#include <initializer_list>
#include <optional>

#include "data/db/value.h"
#include "data/money.h"

class Dataset;
class Field;
class Tposmodule;

namespace sale {

// Flag texts of PRN and PAID.
inline const QString kTrue = QStringLiteral("True");
inline const QString kFalse = QStringLiteral("False");
// A line held back for a booked table (its PRN).
inline const QString kBook = QStringLiteral("BOOK");

// What a bill's IACTIVE says about it.
namespace billstate {
inline const QString kCash = QStringLiteral("C");        // an open cash bill of the touch and cash screens
inline const QString kClosed = QStringLiteral("False");  // closed, or never opened
inline const QString kDelivery = QStringLiteral("D");    // an open delivery bill
inline const QString kTable = QStringLiteral("True");    // an open table
inline const QString kBooked = QStringLiteral("BOOK");   // a booked table
inline const QString kMobile = QStringLiteral("MOB");    // an order a mobile device wrote, not yet taken
}  // namespace billstate

// The column of a bill's row (CURRFAC, and the cards' queries) that holds its state.
inline const QString kStateColumn = QStringLiteral("IACTIVE");

// The states of a bill, one for each IACTIVE text above.
enum class BillState { Closed, Cash, Delivery, Table, Booked, Mobile };
QString stateText(BillState state);
// The state an IACTIVE text stands for; Closed for a text that is none.
BillState stateOf(const QString& text);
// A condition on IACTIVE for a query's text: "IACTIVE in ('True', 'BOOK')".
// The texts are the fixed ones above, never anything typed.
QString stateIn(std::initializer_list<BillState> states, const QString& column = kStateColumn);

// TABLENO of a bill that is no table's.
inline const QString kTakeAway = QStringLiteral("Take Away");
inline const QString kDineIn = QStringLiteral("Dine In");
inline const QString kDeliveryTable = QStringLiteral("Delivery");

// The width of the columns a typed code is looked up in (ITEM, BARCODE,
// BARCODE1-4, EXTCOMP.CODE).
inline constexpr int kCodeWidth = 20;

// A column of the current row of a query that may not have it (a copy of
// STOCK with fewer columns): empty text or 0 when it is missing.
QString textOf(const Dataset& d, const QString& column);
Money moneyOf(const Dataset& d, const QString& column);

// Undoes an unfinished insert or edit of `d` on the way out of a failed
// operation; a failure to undo it is logged, never thrown over the first.
void rollBack(Dataset& d);
// Closes a query used for a look-up; a failure is logged.
void closeQuietly(Dataset& d);
// A command on the bill that failed: the line and bill edits it began are
// undone and the cashier is told what failed.
void commandFailed(Tposmodule& m, const QString& what, const std::exception& e);
// Runs a command's change of the bill; true when it went through, else the
// command failed as above, described by `what`.
template <typename F>
bool changed(Tposmodule& m, const QString& what, F&& change) {
    try {
        change();
        return true;
    } catch (const std::exception& e) {
        commandFailed(m, what, e);
        return false;
    }
}

// Keeps the current line current across a loop over the lines: the line the
// cashier stood on is current again when the keeper goes.
class KeepLine {
public:
    explicit KeepLine(Dataset& lines);
    ~KeepLine();
    KeepLine(const KeepLine&) = delete;
    KeepLine& operator=(const KeepLine&) = delete;

private:
    Dataset& lines_;
    db::Value id_;
};

// The bill the bills dataset stands on.
class Bill {
public:
    explicit Bill(Dataset& bills) : d_(&bills) {}
    Dataset& dataset() const { return *d_; }

    // The dataset is open and stands on a bill (or one being inserted).
    bool exists() const;

    db::Value id() const;
    QString state() const;  // IACTIVE
    void setState(const QString& s);
    BillState billState() const { return stateOf(state()); }
    void setState(BillState s) { setState(stateText(s)); }
    QString tableNo() const;
    void setTableNo(const QString& no);
    bool printed() const;  // PRN "True"
    void setPrinted(bool p);
    bool paid() const;  // PAID "True"
    // DOPRN "True": the bill is still to be printed (a receipt that did not
    // print, a print an ordering device asked for).
    bool receiptDue() const;
    void setReceiptDue(bool due);

    Money total() const;
    Money subtotal() const;
    Money vat() const;
    Money discount() const;      // DISCOUNT: an amount off the bill
    Money cardDiscount() const;  // SDISC: the percentage every new line takes
    void setCardDiscount(Money percent);
    Money pointsQty() const;    // QTY
    Money pointsTotal() const;  // TOTALPOINT

    // The totals the lines sum to; true when a column changed.
    struct Totals {
        Money vat, subtotal, total;
        std::optional<Money> pointsQty, pointsTotal;  // written only when set
    };
    bool differsFrom(const Totals& t) const;
    void setTotals(const Totals& t);

    Money cashIn() const;        // CASHIN, local currency
    Money cashInSecond() const;  // CASHINUS, second currency
    Money change() const;        // CASHOUT
    void setTender(Money cashIn, Money change);
    void setCashInSecond(Money cash);
    Money secondRate() const;             // CURRVALLC
    Money totalInSecondCurrency() const;  // the calculated "us"

    QString account() const;  // SID
    void setAccount(const QString& sid);
    int64_t contact() const;  // CONTACT
    db::Value contactValue() const;
    void setContact(int64_t id);
    QString name() const;
    void setName(const QString& name);
    int64_t pointsMovement() const;  // ISTATE: the loyalty movement written for the bill
    void setPointsMovement(int64_t id);
    QString extraNote() const;
    void setExtraNote(const QString& note);
    // The sales person's name into EXTRANOTE and CHEF, each cut to its
    // column's width (a chef name may be longer than CHEF).
    void setSalesPerson(const QString& name);

    // HELDBY: the database attachment of the till working on the bill.
    void setHolder(const db::Value& attachment);

    // The restaurant's columns.
    int64_t cover() const;  // COVER: the guests
    void setCover(int64_t guests);
    QString chef() const;  // CHEF: the waiter
    void setChef(const QString& name);
    QString user() const;  // USER_: whose table it is
    void setUser(const QString& name);
    db::Value bookedFor() const;  // LASTTIME: the booking time; null when none
    void setBookedFor(const QDateTime& at);
    void clearBooking();
    QTime createdAt() const;  // CREATETIME: when the table was opened
    void setCreatedAt(const QTime& at);
    db::Value autoNo() const;  // AUTONO: the bill's running number
    db::Value hall() const;    // ZALEID
    void setHall(const db::Value& hall);

    bool isEditing() const;
    void edit();  // when not already editing
    void post();
    void cancel();  // when editing

private:
    Field& f(const char* column) const;
    Dataset* d_;
};

// The line the lines dataset stands on.
class BillLine {
public:
    explicit BillLine(Dataset& lines) : d_(&lines) {}
    Dataset& dataset() const { return *d_; }

    db::Value id() const;
    QString item() const;
    void setItem(const QString& code);
    QString description() const;  // DESCR
    void setDescription(const QString& text);
    QString barcode() const;
    QString station() const;  // MYPRN: the kitchen station
    void setStation(const QString& station);
    QString pointsClass() const;  // YESNO
    QString sent() const;         // PRN: "False", "True" (sent to the kitchen) or "BOOK"
    void setSent(const QString& state);
    bool printed() const { return sent() == kTrue; }

    Money qty() const;
    void setQty(Money q);
    Money fraction() const;  // FRAC
    void setFraction(Money f);
    Money pack() const;
    void setPack(Money p);
    Money price() const;
    void setPrice(Money p);
    Money discount() const;
    void setDiscount(Money percent);
    Money vat() const;
    void setVat(Money percent);
    Money total() const;
    // TOTAL as given, not worked out from the price and discount (a rounding
    // rest that no discount percentage can express).
    void setTotal(Money t);
    Money vatAmount() const;
    void setVatAmount(Money v);
    Money allQty() const;
    void setDebitLc(Money v);  // DEBITLC
    Money debitUs() const;     // DEBITUS: the item's points class
    void setDebitUs(Money v);
    int64_t salesman() const;
    void setSalesman(const db::Value& id);
    void setAccount(const QString& sid);  // SID
    void setContact(int64_t id);
    QString extraNote() const;
    void setExtraNote(const QString& note);
    void setFromDayHeader(Tposmodule& m);  // MID, SITE, FDATE, SID, CONTACT, SALESMAN
    // What a copy of the line takes from it (a reversing line): the item's
    // columns, without price, pack, quantity, discount and VAT.
    struct LineDraft draft() const;

    bool isEditing() const;
    void edit();
    void post();
    void cancel();

private:
    Field& f(const char* column) const;
    Dataset* d_;
};

// What a new line takes from its item, before its price and quantity. The
// fields are written in one order; the price, pack and quantity come after,
// in the order each entry needs (a quantity change may reprice a line of
// loose goods).
struct LineDraft {
    QString item, description, barcode, station, pointsClass;
    std::optional<Money> discount;  // else the bill's SDISC, as every new line
    Money vat, stockQty, costUs, costLc;
    std::optional<Money> debitUs;      // the points class (touch cash lines)
    std::optional<int> category;       // CATREGORYID
    std::optional<db::Value> contact;  // CONTACT, from the bill
    std::optional<db::Value> account;  // SID, from the bill
    bool externalCompany = false;      // EXTYESNO 1
    bool zeroFraction = false;         // FRAC 0
};
// Appends a line to the current bill and writes the draft into it, after
// the day header's columns; the line's PACK is 1 and it stays in insert.
BillLine appendLine(Tposmodule& m, const LineDraft& draft);

}  // namespace sale
