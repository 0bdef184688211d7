/*
 * Runs the cash-invoice sale session. Typed entries become bill lines, and each accepted line goes
 * through checkLine, which keeps a running total against an attached credit account's limit.
 * Discount, price, account and customer commands first check the user's rights, change the bill or
 * its lines, and report failures through commandFailed or changed. close() saves the bill's
 * figures, asks for an account when needed, awards points, prints the receipt once per showing and
 * lowers the credit limit. The per-showing flags are reset only in startShowing().
 */
#include "sale/cashinvoice.h"

#include <QDebug>
#include <QTime>
#include <QVariant>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/linearith.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "platform/windowtexts.h"
#include "sale/accounts.h"
#include "sale/closebill.h"
#include "sale/contacts.h"
#include "sale/linecommands.h"
#include "sale/tablesession.h"
#include "sale/tender.h"
#include "sale/touchtotals.h"
#include "ui/p_repmodule.h"

namespace sale {

namespace {

// A typed discount below 101 is read as a percentage, and 101 or more is read as an amount, so 100
// means 100 % and 150 means 150 off.
const Money kHundred = Money::fromInt(100);
const Money kAmountFrom = Money::fromInt(101);

const QString kDiscountAmountPrompt = platform::windowText("Enter Discount Amount:");
const QString kNotePrompt = platform::windowText("Enter Customer Note :");
const QString kNamePrompt = platform::windowText("Enter Customer Name:");
const QString kCardCaption = platform::windowText("Enter Card");
const QString kContactCaption = platform::windowText("Contact Detail");
const QString kPointCardCaption = platform::windowText("Enter Point Card");
const QString kAccountCaption = platform::windowText("Close Table Account");

QString what(const std::exception& e) {
    return errorText(e);
}

// A command that failed: what it had begun is undone and the cashier told.

std::optional<Money> typedNumber(const std::optional<QString>& text) {
    // A cancelled input gives no value, and text that does not parse also gives no value.
    if (!text) return std::nullopt;
    return Money::tryParse(text->trimmed());
}

// The lines a discount cap looks at: a real line with a discount.
bool cappable(const BillLine& l) {
    // A line needs a discount, a quantity, a price, a description and an item. Lines missing any
    // of these keep the uncapped percentage.
    return !l.discount().isZero() && !l.qty().isZero() && !l.price().isZero() && !l.description().isEmpty() &&
           !l.item().isEmpty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

std::optional<Money> itemDiscountPercent(Money typed, Money lineTotal, Money itemDiscount) {
    // Below 101 the typed percentage is used as it is, without the item's own discount. From 101
    // up, the amount's percentage of the line total is added to the item's own discount.
    if (typed < kAmountFrom) return typed;
    const std::optional<Money> percent = amountAsPercent(typed, lineTotal);
    if (!percent) return std::nullopt;
    return itemDiscount + *percent;
}

std::optional<Money> amountDiscountPercent(Money amount, Money lineTotal, Money itemDiscount) {
    // An amount whose percentage cannot be worked out refuses the discount.
    const std::optional<Money> percent = amountAsPercent(amount, lineTotal);
    if (!percent) return std::nullopt;
    return itemDiscount + *percent;
}

std::optional<Money> allDiscountPercent(Money typed, Money billTotal, Money itemDiscount) {
    // In both branches the item's own discount is added. A typed 10 on an item with a 5 % discount
    // gives 15.
    if (typed < kAmountFrom) return typed + itemDiscount;
    const std::optional<Money> percent = amountAsPercent(typed, billTotal);
    if (!percent) return std::nullopt;
    return *percent + itemDiscount;
}

Money capDiscount(Money percent, std::optional<Money> itemMax, std::optional<Money> userMax) {
    // A zero or absent cap does not apply. For example, 30 % with an item cap of 20 and a user cap
    // of 25 becomes 20, and the result never exceeds 100.
    if (itemMax && !itemMax->isZero() && percent > *itemMax) percent = *itemMax;
    if (userMax && !userMax->isZero() && percent > *userMax) percent = *userMax;
    return std::min(percent, kHundred);
}

bool discountRefused(Money typed, Money base, bool amount) {
    // Negative values are always refused. A percentage above 100 is refused. An amount on a zero
    // base is allowed, but on a negative base, or when it is larger than the base, it is refused.
    if (typed.isNegative()) return true;
    if (!amount) return typed > kHundred;
    if (base.isZero()) return false;
    return base.isNegative() || typed > base;
}

bool creditExceeded(Money runningTotal, Money balance, Money limit) {
    // With a running total of 80, a balance of 30 and a limit of 100, the sum is 110, so the line
    // is refused.
    return runningTotal + balance > limit;
}

bool paidAccepted(const QString& paidText, Money total) {
    // Text reading "0.00" and text that does not parse are both accepted. Otherwise the payment is
    // accepted when it is at least the total.
    if (paidText.trimmed() == QLatin1String("0.00")) return true;
    const std::optional<Money> paid = Money::tryParse(paidText.trimmed());
    if (!paid) return true;
    return !(total > *paid);
}

QString scaleText(const QByteArray& block) {
    // Each character that is not a digit or '.' becomes a space, and the result is trimmed. For
    // example, "ST,+.523kg" becomes ".523", which then gets a leading 0 to give "0.523".
    QString text = QString::fromLatin1(block);
    for (QChar& c : text)
        if (!c.isDigit() && c != u'.') c = u' ';
    text = text.trimmed();
    if (text.startsWith(u'.')) text.prepend(u'0');
    return text;
}

// ---------------------------------------------------------------------------
// The session

CashInvoice::CashInvoice(Tposmodule& module) : TouchSession(module, pending, pointBalance, BillKind::Cash) {
    entry = EntryOptions::cashInvoice();
    totalsOptions.freeUnits = true;
    // The bill's QTY (points by quantity) and the quantity label count packs
    // as sold: a six-pack scanned once is one.
    totalsOptions.units = UnitsBy::Qty;
    // Every line the session accepts goes through checkLine. A non-empty return is the refusal
    // text.
    acceptLine = [this](const StockItem& item, BillLine& line, Charged before) {
        return checkLine(item, line, before);
    };
}

void CashInvoice::startShowing() {
    // These fields last for one showing of the window. The credit account is not reset here, so it
    // stays attached across bills.
    paidMode = false;
    receiptPrinted = false;
    PendingQuantity = Money();
    runningTotal = Money();
    selectedLine = db::Value();
}

bool CashInvoice::onCreditAccount() {
    // True only when an account is held, the bill exists and the bill carries that account's sid.
    return credit && bill().exists() && bill().account() == credit->sid;
}

QString CashInvoice::checkLine(const StockItem& item, BillLine& line, Charged before) {
    const bool vatIncluded = m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
    // Only the change made by this line is added. With VAT included (TTC) that is the change in
    // the line total; otherwise the change in total plus VAT.
    runningTotal += vatIncluded ? line.total() - before.total
                                : line.total() + line.vatAmount() - before.total - before.vat;
    if (onCreditAccount() && creditExceeded(runningTotal, credit->balance, credit->limit))
        return kCreditLimitLow;
    // With CCD set to "5", a line may not sell more than the item's stock quantity.
    if (m.setting(QStringLiteral("CCD")) == QLatin1String("5") && line.qty() > item.qty) return kNoQty;
    return QString();
}

CashInvoice::Shown CashInvoice::refresh() {
    return shown(totals());
}

CashInvoice::Shown CashInvoice::figures(const TouchTotals& t) const {
    Shown s;
    const bool vatIncluded = m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
    s.total = shownTotal(t.sums, vatIncluded);
    s.vat = t.sums.vat;
    s.allQty = t.sums.allQty;
    return s;
}

CashInvoice::Shown CashInvoice::shown(const TouchTotals& t) {
    Shown s = figures(t);
    // The running total is reset to the displayed total, so checkLine counts its changes from what
    // the cashier sees.
    runningTotal = s.total;
    if (m.settingInt(QStringLiteral("TOTALMINUS")) == 1 && bill().exists() && bill().total() < Money()) {
        s.belowZero = true;
        ui::dialogs().message(kInvoiceBelowZero);
    }
    return s;
}

EntryResult CashInvoice::enter(const QString& text) {
    paidMode = false;
    EntryResult r = enterCode(*this, text);
    // A Payment outcome switches on paidMode. Any other outcome leaves it off, as reset above.
    if (r.outcome == EntryOutcome::Payment) paidMode = true;
    // The current line is remembered as the selection, except while the lines are being edited.
    if (m.items->isActive() && !m.items->isEmpty() && !m.items->isEditing()) selectedLine = line().id();
    return r;
}

bool CashInvoice::toSelected() {
    Dataset& lines = *m.items;
    if (selectedLine.isNull() || !lines.isActive()) return false;
    try {
        // The move is to the line selected by ID. A line that no longer exists leaves the cursor
        // where it was and returns false.
        return lines.locate(QStringLiteral("ID"), selectedLine);
    } catch (const std::exception& e) {
        qWarning() << "the selected line could not be found:" << e.what();
        return false;
    }
}

bool CashInvoice::voidSelected() {
    if (!hasLines()) return false;
    // The void acts on the line under the cursor, so the cursor is first moved to the selected
    // line.
    toSelected();
    // The reversing line is the voided line itself with its quantity
    // negated: entering the item again could refund another price than was
    // sold (a changed price, a discount, another pack).
    if (!voidLine(*this)) return false;
    if (m.items->isActive() && !m.items->isEmpty()) selectedLine = line().id();
    return true;
}

bool CashInvoice::authorise(const QString& column, std::optional<Money>* userMax) {
    try {
        // posdiscount and posprice read as yes/no, on the current user's row
        // and on the row of the password typed.
        if (users::hasRight(*m.touser, column, users::Reading::YesNo)) {
            // When the current user holds the right, that user's maximum discount becomes the cap
            // and no password is asked.
            if (userMax) *userMax = users::maxDiscount(*m.touser);
            return true;
        }
        const std::optional<QString> typed = ui::dialogs().keypad(kPasswordPrompt);
        if (!typed) return false;
        // Otherwise the cap and the right come from the user whose password was typed. A cancelled
        // keypad refuses.
        const users::Authoriser by = users::authorise(screenUsers(), *typed);
        if (!by.hasRight(column, users::Reading::YesNo)) return false;
        if (userMax) *userMax = by.maxDiscount();
        return true;
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The password could not be checked."), e));
        return false;
    }
}

std::pair<Money, std::optional<Money>> CashInvoice::itemDiscounts(const QString& item) {
    Money own;
    std::optional<Money> cap;
    Dataset& stock = *m.stock;
    // The shared stock dataset is reopened for the item and closed again, so it is left closed
    // after every call.
    stock.close();
    stock.setParam(QStringLiteral("myitem"), item);
    stock.open();
    if (!stock.isEmpty()) own = stock[QStringLiteral("SALESDISC")].asMoney();
    stock.close();
    Dataset& maxDisc = *m.MYSTOCK;
    maxDisc.close();
    maxDisc.setParam(QStringLiteral("myitem"), item);
    maxDisc.open();
    // A null MAXDISC means the item has no cap, which is different from a cap of 0, and
    // capDiscount ignores both.
    if (!maxDisc.isEmpty() && !maxDisc[QStringLiteral("MAXDISC")].isNull())
        cap = maxDisc[QStringLiteral("MAXDISC")].asMoney();
    maxDisc.close();
    return {own, cap};
}

void CashInvoice::amountOffLine(const Given& given) {
    // The amount comes off exactly when the line had no discount and took
    // the amount's percentage as it is (no discount of its item, no cap).
    if (!given.amount || !given.discountBefore.isZero()) return;
    BillLine l = line();
    // When the item's own discount or a cap changed the percentage, the rounded percentage result
    // is kept.
    if (l.discount() != amountAsPercent(given.typed, given.totalBefore)) return;
    const Money total = given.totalBefore - given.typed;
    const bool ttc = vatIncluded(m);
    // Without TTC the line's VAT on the reduced total is added back. For example, a 200 line with
    // 50 off is charged exactly 150 plus its VAT.
    const Money wanted = ttc ? total : total + lineVat(total, l.vat(), false);
    chargeExactly(m, wanted, m.items->recNo());
}

bool CashInvoice::itemDisc() {
    std::optional<Money> userMax;
    if (!hasLines() || !authorise(QStringLiteral("posdiscount"), &userMax)) return false;
    const auto v = typedNumber(ui::dialogs().input(QStringLiteral("..."), kDiscountAmountPrompt));
    if (!v) return false;
    try {
        toSelected();
        BillLine l = line();
        // The same typed number is used both for the refusal test and for choosing between
        // percentage and amount: 101 or more is an amount checked against the line total.
        if (discountRefused(*v, l.total(), *v >= kAmountFrom)) {
            ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
            return false;
        }
        const auto [own, cap] = itemDiscounts(l.item());
        const auto percent = itemDiscountPercent(*v, l.total(), own);
        if (!percent) return false;
        const Given given{*v >= kAmountFrom, *v, l.total(), l.discount()};
        l.edit();
        // The line first gets the clamped percentage. Lines that cappable() accepts then get the
        // capped one.
        l.setDiscount(std::min(*percent, kHundred));
        if (cappable(l)) l.setDiscount(capDiscount(*percent, cap, userMax));
        l.post();
        amountOffLine(given);
    } catch (const std::exception& e) {
        commandFailed(m, QStringLiteral("The discount could not be given."), e);
        return false;
    }
    return true;
}

// Every typed value is treated as an amount, even below 101. Only the item cap applies here, not
// the user's maximum.
bool CashInvoice::discAmount() {
    if (!hasLines() || !authorise(QStringLiteral("posdiscount"))) return false;
    const auto v = typedNumber(ui::dialogs().input(QStringLiteral("..."), kDiscountAmountPrompt));
    if (!v) return false;
    try {
        toSelected();
        BillLine l = line();
        if (discountRefused(*v, l.total(), true)) {
            ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
            return false;
        }
        const auto [own, cap] = itemDiscounts(l.item());
        const auto percent = amountDiscountPercent(*v, l.total(), own);
        if (!percent) return false;
        const Given given{true, *v, l.total(), l.discount()};
        l.edit();
        l.setDiscount(std::min(*percent, kHundred));
        if (cappable(l)) l.setDiscount(capDiscount(*percent, cap, std::nullopt));
        l.post();
        amountOffLine(given);
    } catch (const std::exception& e) {
        commandFailed(m, QStringLiteral("The discount could not be given."), e);
        return false;
    }
    return true;
}

bool CashInvoice::discountToAll() {
    std::optional<Money> userMax;
    if (!hasLines() || !authorise(QStringLiteral("posdiscount"), &userMax)) return false;
    const auto v = typedNumber(ui::dialogs().input(QStringLiteral("..."), kDiscountPrompt));
    if (!v) return false;
    // The refusal test uses the bill total taken before any line changes.
    const Money billTotal = bill().total();
    if (discountRefused(*v, billTotal, *v >= kAmountFrom)) {
        ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
        return false;
    }
    Dataset& lines = *m.items;
    bool changed = false;
    try {
        KeepLine keep(lines);
        // An amount off lines without a discount of their own, each taking
        // the percentage as it is, comes off exactly.
        const Money charged = shownTotal(sumLines(readTouchLines(lines)), vatIncluded(m));
        const std::optional<Money> plain = allDiscountPercent(*v, billTotal, Money());
        // The exact charge is possible only for an amount whose plain percentage exists.
        bool exact = *v >= kAmountFrom && plain.has_value();
        lines.first();
        while (!lines.eof()) {
            BillLine l(lines);
            const auto [own, cap] = itemDiscounts(l.item());
            if (const auto percent = allDiscountPercent(*v, billTotal, own)) {
                // Every line must start with no discount and end at the plain percentage. If any
                // line differs, the rounded results stand.
                exact = exact && l.discount().isZero();
                l.edit();
                l.setDiscount(std::min(*percent, kHundred));
                if (cappable(l)) l.setDiscount(capDiscount(*percent, cap, userMax));
                l.post();
                // Here plain is read only while exact is still true, and exact can only be true
                // when plain has a value.
                exact = exact && l.discount() == *plain;
                changed = true;
            } else {
                exact = false;
            }
            lines.next();
        }
        // The charged total, less the amount, is charged exactly across the bill. For example, 300
        // charged with 50 off gives 250.
        if (exact && changed) chargeExactly(m, charged - *v);
    } catch (const std::exception& e) {
        commandFailed(m, QStringLiteral("The discount could not be given."), e);
    }
    // Lines changed before a failure are kept, and true is returned for them.
    return changed;
}

bool CashInvoice::accountDialog(bool attachCredit) {
    ui::Question q;
    q.kind = QStringLiteral("barcode");
    q.caption = kCardCaption;
    q.extra.insert(QStringLiteral("lookUp"), QVariant::fromValue(cardLookUp(m)));
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return false;
    // The account the card entry found: a member card's number names its
    // account, which the limit and the lines are kept on.
    const QString found = a.extra.value(QStringLiteral("SID")).toString();
    // The SID found by the card lookup takes priority, and the raw text is used only when none was
    // found.
    const QString typed = found.isEmpty() ? a.text : found;
    const Money discount = Money::parseOr(a.extra.value(QStringLiteral("DISCOUNT")).toString());
    const QString name = a.extra.value(QStringLiteral("SNAME")).toString();
    Dataset& lines = *m.items;
    return changed(m, QStringLiteral("The account could not be put on the bill."), [&] {
        Bill b = bill();
        b.edit();
        b.setCardDiscount(discount);
        b.setName(name);
        if (attachCredit) {
            // The back office's account row, read by its number, bound.
            const db::Result rows = m.server().query(
                QStringLiteral("select sid, sname, creditlimit, sbalance from sub where sid = ?"),
                {db::Value(typed)});
            CreditAccount c;
            c.sid = typed;
            c.name = name;
            // When no sub row matches, the limit and the balance stay at their defaults.
            if (!rows.rows.empty()) {
                c.limit = rows.rows.front()[2].toMoney();
                c.balance = rows.rows.front()[3].toMoney();
            }
            b.setAccount(typed);
            // The table-number field shows the account's balance, with no decimals.
            b.setTableNo(c.balance.format(QStringLiteral("#,0;-#,0")));
            credit = c;
        }
        b.post();
        KeepLine keep(lines);
        lines.first();
        while (!lines.eof()) {
            BillLine l(lines);
            const auto cap = itemDiscounts(l.item()).second;
            l.edit();
            if (attachCredit) l.setAccount(typed);
            // Every line's discount is replaced by the card discount, capped by the item's maximum
            // only. Lines that had a larger discount lose it.
            l.setDiscount(discount);
            if (cappable(l)) l.setDiscount(capDiscount(discount, cap, std::nullopt));
            l.post();
            lines.next();
        }
    });
}

bool CashInvoice::creditAccount() {
    return accountDialog(true);
}

bool CashInvoice::cardManager() {
    return accountDialog(false);
}

bool CashInvoice::spPrice() {
    if (!hasLines() || !users::hasRight(*m.touser, QStringLiteral("posprice"), users::Reading::YesNo))
        return false;
    // The price choice offers the special price only; its OK is the answer.
    ui::Question choice;
    choice.kind = QStringLiteral("selprice");
    if (!ui::dialogs().ask(choice).accepted) return false;
    Dataset& lines = *m.items;
    return changed(m, QStringLiteral("The special prices could not be given."), [&] {
        KeepLine keep(lines);
        lines.first();
        while (!lines.eof()) {
            BillLine l(lines);
            Dataset& stock = *m.stock;
            stock.close();
            stock.setParam(QStringLiteral("myitem"), l.item());
            stock.open();
            if (!stock.isEmpty()) {
                const StockItem item = StockItem::read(stock);
                const Money one = Money::fromInt(1);
                // A pack other than 1 takes pricef, and a pack of 1 takes pricee. A zero special
                // price leaves the line's price unchanged.
                const Money special = l.pack() != one ? item.pricef : item.pricee;
                if (!special.isZero()) {
                    l.edit();
                    l.setPrice(special);
                    l.post();
                }
            }
            stock.close();
            lines.next();
        }
    });
}

bool CashInvoice::changeSelectedPrice() {
    if (!hasLines() || !authorise(QStringLiteral("posprice"))) return false;
    toSelected();
    BillLine l = line();
    const auto v =
        typedNumber(ui::dialogs().input(QStringLiteral("..."), kNewPricePrompt, l.price().toExactString()));
    if (!v) return false;
    // A zero price is refused unless CHECKQTY is "YES".
    if (v->isZero() && m.setting(QStringLiteral("CHECKQTY")) != QLatin1String("YES")) {
        ui::dialogs().message(kPriceZeroNotAllowed);
        return false;
    }
    return changed(m, QStringLiteral("The price could not be changed."), [&] {
        l.edit();
        l.setPrice(*v);
        l.post();
    });
}

bool CashInvoice::noteCustomer() {
    const std::optional<QString> note = ui::dialogs().input(QStringLiteral("..."), kNotePrompt, QString());
    // Cancelled: the bill keeps its name.
    if (!note) return false;
    return changed(m, QStringLiteral("The note could not be saved."), [&] {
        Bill b = bill();
        b.edit();
        // The note is stored as the bill's name, replacing it.
        b.setName(*note);
        b.post();
    });
}

bool CashInvoice::renameBill() {
    const std::optional<QString> name =
        ui::dialogs().input(QStringLiteral("..."), kNamePrompt, bill().name());
    if (!name) return false;
    return changed(m, QStringLiteral("The name could not be saved."), [&] {
        Bill b = bill();
        b.edit();
        b.setName(*name);
        b.post();
    });
}

bool CashInvoice::customer(bool local) {
    const auto& window = customerWindow();
    // The local window works without the customer window. The other path needs it.
    if (!window && !local) {
        notAvailable(QStringLiteral("Contact"));
        return false;
    }
    // With CCD set to "SP", attaching a customer requires a password that has the posconfigs
    // right.
    if (m.setting(QStringLiteral("CCD")) == QLatin1String("SP")) {
        const std::optional<QString> typed = ui::dialogs().keypad(kPasswordPrompt);
        try {
            if (!typed || !users::checkRight(screenUsers(), *typed, QStringLiteral("posconfigs")))
                return false;
        } catch (const std::exception& e) {
            ui::show(Outcome::failed(QStringLiteral("The password could not be checked."), e));
            return false;
        }
    }
    std::optional<ChosenCustomer> c;
    try {
        if (local) {
            // The local customer window, on the till's own contact copy.
            ui::Question q;
            q.kind = QStringLiteral("telep2");
            q.caption = kContactCaption;
            const ui::Answer a = ui::dialogs().ask(q);
            // A local choice gives the answer's index as the id and a zero point balance.
            if (a.accepted) c = ChosenCustomer{a.index, a.text, Money()};
        } else {
            c = window(m);
        }
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The customer window stopped on an error."), e));
    }
    if (!c) return false;
    const QString error = attachCustomer(m, c->id, c->name);
    if (!error.isEmpty()) {
        ui::show(Outcome::failed(QStringLiteral("The customer could not be put on the bill."), error));
        return false;
    }
    // The point balance is kept only after the customer was attached without error.
    CustomerPointBalance = c->balance;
    return true;
}

bool CashInvoice::pointCard() {
    ui::Question q;
    q.kind = QStringLiteral("barcode2");
    q.caption = kPointCardCaption;
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return false;
    std::optional<Contact> c;
    try {
        // Only the card counts: the telephone given matches no contact.
        ContactBook book(m, ContactStore::BackOffice);
        c = book.find(QStringLiteral("HHHH"), a.text.trimmed());
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(kServerNotConnected, e));
        return false;
    }
    if (!c) return false;
    const QString error = attachCustomer(m, int(c->id), c->name);
    if (!error.isEmpty()) {
        ui::show(Outcome::failed(QStringLiteral("The customer could not be put on the bill."), error));
        return false;
    }
    CustomerPointBalance = c->balance();
    return true;
}

Outcome CashInvoice::newInvoice() {
    Outcome o = saveEdits();
    if (!o) return o;
    o = newBesideCurrent();
    // A refusal with no message counts as done, so the current bill stays as it is.
    if (o.isRefused() && o.message().isEmpty()) return Outcome::done();
    if (o) {
        // The selection and the pending quantity belong to the bill that was left, so they are
        // cleared for the new one.
        selectedLine = db::Value();
        PendingQuantity = Money();
    }
    return o;
}

bool CashInvoice::itemMenuReturned(bool accepted) {
    bool ok = true;
    Dataset& bills = *m.CURRFAC;
    // Pending bill edits are saved only when the menu was accepted. The lines are reread in either
    // case.
    if (accepted && bills.isActive() && bills.isEditing())
        ok = changed(m, QStringLiteral("The bill could not be saved."), [&] { bills.post(); });
    try {
        m.items->close();
        m.items->open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The bill's lines could not be read again."), e));
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// The close

CashCloseResult CashInvoice::close(Trepmodule& rep) {
    CashCloseResult r;
    if (const Outcome saved = saveEdits(); !saved) {
        // Problems are collected as text. Status stays at its default unless a later step sets it.
        r.problems << saved.text();
        return r;
    }
    if (!hasLines()) {
        r.status = CashCloseResult::Status::NoLines;
        return r;
    }
    // The bill's figures from its lines as they are now (a customer's points
    // may have changed them since the display); the VAT as the display
    // shows it, at two decimals.
    const TouchTotals now = totals();
    if (!now.ok) {
        r.problems << QStringLiteral("The bill's total could not be worked out from its lines.");
        return r;
    }
    const Shown figuresNow = figures(now);
    // The bill is claimed only after its figures are computed, and before the account or totals
    // are written.
    if (const Outcome claimed = claimForClose(); !claimed) {
        r.problems << claimed.text();
        return r;
    }
    Dataset& bills = *m.CURRFAC;
    // The account: asked only for a bill on an account beginning with "5"
    // when the till lists more than one.
    try {
        const QString sid = bill().account();
        const QList<ui::AccountRow> accounts = findAccounts(m, m.setting(QStringLiteral("ATTENTION")), {});
        if (accounts.size() > 1 && sid.startsWith(u'5')) {
            ui::Question q;
            q.kind = QStringLiteral("closetable");
            q.caption = kAccountCaption;
            q.extra.insert(QStringLiteral("sid"), sid);
            q.extra.insert(QStringLiteral("search"), QVariant::fromValue(accountSearch(m)));
            const ui::Answer a = ui::dialogs().ask(q);
            if (!a.accepted || a.text.isEmpty()) {
                r.status = CashCloseResult::Status::Cancelled;
                return r;
            }
            Bill b = bill();
            b.edit();
            b.setAccount(a.text);
            b.post();
        }
    } catch (const std::exception& e) {
        rollBack(bills);
        r.problems << QStringLiteral("The bill could not be charged to the account: %1").arg(what(e));
        return r;
    }
    try {
        // The VAT is parsed from its displayed text, so the stored value matches the display's two
        // decimals.
        const Money vatShown = Money::parse(figuresNow.vat.toPlainString());
        Bill b = bill();
        b.edit();
        // The two empty slots leave those totals unset.
        Bill::Totals t{vatShown, b.subtotal(), figuresNow.total, std::nullopt, std::nullopt};
        b.setTotals(t);
        b.post();
    } catch (const std::exception& e) {
        rollBack(bills);
        r.problems << QStringLiteral("The bill could not be saved: %1").arg(what(e));
        return r;
    }
    // The status is Closed from here on, and later failures only add problems.
    r.total = bill().total();
    r.status = CashCloseResult::Status::Closed;

    const QString points = awardPoints(m);
    if (!points.isEmpty()) r.problems << QStringLiteral("The points were not recorded: %1").arg(points);

    // receiptPrinted lasts until startShowing(), so closing again in the same showing does not
    // print again. With MYPRN set to OFF the receipt counts as printed.
    if (!receiptPrinted) {
        if (m.setting(QStringLiteral("MYPRN")) != QLatin1String("OFF")) {
            report::PrintRequest request(kCashReceipt);
            const QString printer = m.setting(QStringLiteral("PINVOICE"));
            if (!printer.trimmed().isEmpty()) request.printer = printer;
            request.whenFileExists();
            const report::PrintOutcome out = rep.frxReport1.printTemplate(request);
            if (out.printed()) {
                receiptPrinted = r.receiptPrinted = true;
            } else {
                r.problems << QStringLiteral("The receipt was not printed: %1").arg(out.reason);
            }
        } else {
            receiptPrinted = true;
        }
    }

    // The attached credit account owes the bill: its limit goes down by it,
    // in one statement, for the bill on that account only.
    if (onCreditAccount()) {
        try {
            m.server().exec(QStringLiteral("update sub set CREDITLIMIT = CREDITLIMIT - ? where sid = ?"),
                            {db::Value(r.total), db::Value(credit->sid)});
            // Clearing the account after the update means a later bill is not on credit unless an
            // account is attached again.
            credit.reset();
        } catch (const std::exception& e) {
            r.problems << QStringLiteral("The credit limit was not lowered: %1").arg(what(e));
        }
    }
    return r;
}

}  // namespace sale
