#pragma once
// Customers and their loyalty points, without any window.
//
// Contacts live in the back office's CONTACTLIST (or in the till's local
// copy "CONTACTLIST.db"); each loyalty movement is a row of the back
// office's CONTACTDET, whose triggers keep the contact's POINTIN, POINTOUT
// and TOTAL as the sums of its movements. The customer windows call these
// functions; so do the tests.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "data/db/value.h"
#include "data/money.h"
#include "platform/outcome.h"
#include "platform/windowtexts.h"

class Tposmodule;
class Trepmodule;
namespace db {
class Connection;
}

namespace sale {

inline const QString kTelNotFound = platform::windowText("tel Not found!!");
inline const QString kServerNotConnected = platform::windowText("Server Not Connected!!!");
inline const QString kNoConnectionToContact = platform::windowText("No Connection To Contact!!!");
inline const QString kPointOverBalance = platform::windowText("Point No > Point balance");
inline const QString kOutPointOverTotal = platform::windowText("Out Point >Total!!");
inline const QString kEnterPointOut = platform::windowText("Enter The Point Out");
inline const QString kPointOutTemplate = QStringLiteral("PointOut.fr3");

// One contact as the customer window reads it.
struct Contact {
    db::Value key;  // ID on the back office; the row's own key in the local copy
    int64_t id = 0;
    QString name, company, jobDescr, phone, homePhone, cell, address1, address2, fax, email, poBox, note,
        card, fullAddress, attention;
    Money pointIn, pointOut, balanceColumn, total;

    // BAL: the points left.
    Money balance() const { return pointIn - pointOut; }
    // What the address field shows: FADDRESS unless it is empty, else
    // ADDRESS1 (`fullFirst`), or the other way round.
    QString address(bool fullFirst) const;
};

// What the cashier typed for a contact.
struct ContactEntry {
    QString phone, name, address, card;
};

// A look-up by telephone reads only numbers longer than this.
inline constexpr int kShortestPhone = 3;

// Where the contacts are read and written.
enum class ContactStore {
    BackOffice,  // CONTACTLIST of the back office, narrowed to the till's ATTENTION group
    Local,       // the till's copy "CONTACTLIST.db"; new rows carry FAX "POS"
};

class ContactBook {
public:
    ContactBook(Tposmodule& m, ContactStore store) : m_(m), store_(store) {}
    ContactStore store() const { return store_; }

    // The contact whose telephone is `phone` or whose card is `card`; on the
    // back office only one of the till's group (ATTENTION the settings'
    // ATTENTION, empty or null).
    std::optional<Contact> find(const QString& phone, const QString& card);
    // The contact of a card, of any group.
    std::optional<Contact> findByCard(const QString& card);
    // The contact numbered `id`, of any group.
    std::optional<Contact> findById(int64_t id);
    // Every contact, by name, for the name search.
    QList<Contact> byName();

    // "Ok": the contact saved from what was typed (a new one when `current`
    // is empty) and read back by telephone and card, so that it carries the
    // number the back office gave it. Refused without a message for a
    // telephone of three characters or fewer; a blank card becomes ":" and
    // the telephone. Nothing is written when a text is longer than its column.
    struct Saved {
        Outcome outcome;
        std::optional<Contact> contact;
        QString card;  // the card as saved
    };
    Saved save(const ContactEntry& typed, const std::optional<Contact>& current);

private:
    db::Connection& connection();
    QString selectAll() const;
    std::optional<Contact> first(const QString& where, const QList<db::Value>& params);

    Tposmodule& m_;
    ContactStore store_;
};

// The telephone number the customer window opens with: the last caller's
// (MYTEL) when there is one, else that of the contact already on the bill;
// empty when neither.
QString openingPhone(Tposmodule& m, ContactBook& book);

// Writes one loyalty movement on the back office and gives its ID.
struct Movement {
    int64_t contact = 0;
    Money pointIn, pointOut, total;
    int64_t bill = 0;  // CURRFAC: the bill's ID, 0 for none
    QDate day;
    QTime time;
};
int64_t writeMovement(db::Connection& backOffice, const Movement& mv);

// A line's discount after cashing points worth `percent` of the bill: the
// percentage comes off what the line still charges.
Money discountAfterCashOut(Money discount, Money percent);

// A line as the rounding rest of a cash-out sees it.
struct ChargedLine {
    Money total, vatAmount, vat, discount;
};
// What a line adds to the bill's total: its TOTAL, and its VAT on top unless
// prices include it.
Money chargedBy(const ChargedLine& l, bool vatIncluded);
// The percentage taken off every line leaves a rounding rest (a bill of
// 33,000 less 30.3030 %, each line to the cent, is 23,000.01, not 23,000): one line takes it, so
// that the bill comes down by exactly the points' money. `rest` is what the
// lines must charge more (negative: less). Gives the line (the one that
// charges most) with the TOTAL and VATAMOUNT that make it exact and the
// discount that comes closest to that total; nothing when the rest is 0 or
// no line can take it without charging less than nothing.
struct RestTaken {
    size_t line = 0;
    Money total, vatAmount, discount;
};
std::optional<RestTaken> takeRest(const std::vector<ChargedLine>& lines, Money rest, bool vatIncluded);
// After a discount given as an amount (typed, or points cashed): the lines
// of the current bill (or its line at row `only`, from 1, alone) are brought
// to charge `wanted` (to the cent) together, the rest of their rounding
// taken on one line (takeRest). Nothing changes when the settings' ROUNDING
// rounds the lines' totals (it rules then), or when no line can take the
// rest; false then. The current line may move. Throws what fails.
bool chargeExactly(Tposmodule& m, Money wanted, std::optional<int> only = std::nullopt);

// "Out  Cash Point": `typed` points of `c` turned into money off the
// current bill. The movement is written first; then every line's discount
// takes the percentage the money is of the bill's TOTAL, and the totals
// follow. A failure at any step leaves the bill and the points as they were.
// Refused: a text that is not a whole number, a negative number (without a
// message), more points than the balance, money above the bill's total.
// With `discountLines` false (the local variant) only the movement is
// written. `printed` (when given) tells whether the ticket came out.
Outcome cashOutPoints(Tposmodule& m, const Contact& c, const QString& typed, bool discountLines,
                      Trepmodule* reports = nullptr);

// "Refresh": the local copy of the contacts replaced by the back office's
// contacts of the till's group.
Outcome refreshLocalContacts(Tposmodule& m);

// The purchase history of a contact: closed lines (ITEMS3), newest day first.
struct HistoryLine {
    QDate day;
    QString description;
    Money qty;
};
QList<HistoryLine> purchaseHistory(Tposmodule& m, int64_t contact);

}  // namespace sale
