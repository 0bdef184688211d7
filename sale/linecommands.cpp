/*
 * Carries out the touch sale screens' commands on the data module's current bill (CURRFAC) and its
 * line dataset (items), each taking a TouchSession and reading its CommandOptions to decide which
 * screen's rules apply. Most commands follow one pattern: check the session's state and the user's
 * rights, ask a dialog, then edit, set and post the BillLine or Bill, and finally run s.totals().
 * A failure inside that pattern goes to commandFailed and the command reports false. Rights read
 * without a password come from m.touser, while password checks go through s.screenUsers(). The
 * exception is openInvoiceAfterPrint, which checks against m.touser.
 */
#include "sale/linecommands.h"

#include <QDebug>
#include <QTime>
#include <algorithm>
#include <memory>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "sale/bill.h"
#include "sale/contacts.h"
#include "sale/itementry.h"
#include "sale/tablesession.h"
#include "sale/touchsession.h"
#include "sale/touchtotals.h"
#include "ui/p_mychef.h"
#include "ui/p_repmodule.h"
#include "ui/pickers.h"

using db::Value;

namespace sale {

namespace {

// The 100 % ceiling for discounts, and the factor that turns an amount into a percentage of the
// bill.
const Money kHundred = Money::fromInt(100);
const QString kPasswordText = platform::windowText("Password:");
const QString kPasswordCaption = platform::windowText("Password Dialog");
const QString kPercentPrompt = platform::windowText("Enter Discount %:");
const QString kNotesCaption = platform::windowText("Notes");
const QString kChefCaption = platform::windowText("Chef");

// The right `column` of the logged-in user (the row of the data module's
// users table), read as yes/no or exactly.
bool userRight(Tposmodule& m, const char* column, users::Reading how) {
    return users::hasRight(*m.touser, QString::fromLatin1(column), how);
}

// Exceptions from edit or post are not caught here and reach the caller's catch. The result is
// always true, so callers can return it directly. The totals run only when the post went through.
bool setCurrentQuantity(TouchSession& s, Money qty) {
    BillLine line = s.line();
    line.edit();
    line.setQty(qty);
    line.post();
    s.totals();
    return true;
}

// A cancelled dialog gives nullopt, and so does text that Money::tryParse rejects. Callers treat
// both as "nothing typed".
std::optional<Money> readNumber(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return Money::tryParse(*text);
}

// The current line went to the kitchen (PRN "True") or has its
// kitchen-screen number (CLC not 0).
bool lineSentOrNumbered(TouchSession& s) {
    const BillLine line = s.line();
    return line.printed() || !line.dataset()[QStringLiteral("CLC")].asMoney().isZero();
}

// Appends the reversing line of the current line: the same item, price,
// pack, discount, VAT and station, its quantity negated. Throws; the caller
// undoes the edits.
void appendReversingLine(Tposmodule& m, Money qty) {
    // The items dataset is both the voided line (its current row before the append) and the place
    // where the new line is written.
    Dataset& line = *m.items;
    // The reversing line is the voided line with its quantity negated:
    // re-pricing the item now could refund another amount than was sold.
    const BillLine voided(line);
    // Every value is copied out before appendLine, so each one is the voided line's own, whatever
    // row the append leaves current.
    const LineDraft draft = voided.draft();
    const Money frac = voided.fraction(), pack = voided.pack(), discount = voided.discount(),
                vat = voided.vat(), price = voided.price();
    BillLine reversing = appendLine(m, draft);
    // A line of quantity 3 gets a reversing line of -3, so the two lines sum to nothing on the
    // bill.
    reversing.setQty(-qty);
    // Set after the quantity, so that nothing re-prices the line.
    reversing.setFraction(frac);
    reversing.setPack(pack);
    reversing.setDiscount(discount);
    reversing.setVat(vat);
    reversing.setPrice(price);
    reversing.setSent(kFalse);
    // One post saves the reversing line with all the copied values at once.
    line.post();
}

}  // namespace

// The item menu screen: number keys never touch a printed bill, the keypad follows ItemMenu's
// rule, a price change needs CHANGEPRICE, and Notes leaves DEBITLC alone.
CommandOptions CommandOptions::itemMenu() {
    CommandOptions o;
    o.quantityKeysOnPrinted = false;
    o.keypad = Keypad::ItemMenu;
    o.priceRight = QStringLiteral("CHANGEPRICE");
    o.notesClearDebitLc = false;
    return o;
}

// Apart from tableRules, everything keeps the touch cash defaults.
CommandOptions CommandOptions::tableBill() {
    CommandOptions o;
    o.tableRules = true;
    return o;
}

CommandOptions CommandOptions::multiPrice() {
    // Built on itemMenu, so it keeps CHANGEPRICE, notes that leave DEBITLC, and keys that never
    // touch a printed bill.
    CommandOptions o = itemMenu();
    o.keypad = Keypad::Any;
    o.deleteAtOnce = true;
    o.flatDiscount = true;
    return o;
}

void notAvailable(const QString& what) {
    ui::dialogs().message(QStringLiteral("\"%1\" is not available yet.").arg(what));
}

// ---------------------------------------------------------------------------
// Quantities

bool quantityKey(TouchSession& s, int n) {
    // The table bill accepts 0 to 9; other screens accept 1 to 9. Any other n is ignored.
    const bool table = s.commands.tableRules;
    if (!s.hasLines() || n < (table ? 0 : 1) || n > 9) return false;
    // A printed bill is refused on the table bill, and on any screen whose options forbid keys on
    // printed bills.
    if ((!s.commands.quantityKeysOnPrinted || table) && s.printed()) return false;
    try {
        // This check sits inside the try because it reads the dataset. A paid bill, or a line
        // already sent or numbered, keeps its quantity.
        if (table && (s.paid() || lineSentOrNumbered(s))) return false;
        return setCurrentQuantity(s, Money::fromInt(n));
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The quantity could not be changed."), e);
        return false;
    }
}

bool quantityDialog(TouchSession& s) {
    // Unlike the number keys, the keypad never works on a printed bill, whatever the screen's
    // options say.
    if (!s.hasLines() || s.printed()) return false;
    const bool table = s.commands.tableRules;
    try {
        if (table && lineSentOrNumbered(s)) return false;
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The quantity could not be changed."), e);
        return false;
    }
    ui::Question q;
    q.kind = QStringLiteral("tableno");
    // The "tableno" question is the number keypad. Its text is parsed as Money below.
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return false;
    bool changed = false;
    try {
        // Text that is not a number changes nothing, but the totals below still run.
        if (const auto n = readNumber(a.text)) {
            bool refused = false;
            const bool notAbove0 = n->isZero() || n->isNegative();
            // With CLOSINGREST "True" the table bill ignores such a number.
            if (table && notAbove0 && s.m.setting(QStringLiteral("CLOSINGREST")) == kTrue) return false;
            // Examples for quantities of 0 or less: on the table bill, 0 or -2 needs NADJUST read
            // exactly. On Touch, 0 is always refused and -2 needs NADJUST. On ItemMenu, both need
            // NADJUST. On Any, both go through.
            if (table)
                refused = notAbove0 && !userRight(s.m, "NADJUST", users::Reading::Exact);
            else
                switch (s.commands.keypad) {
                    case CommandOptions::Keypad::Touch:
                        refused = n->isZero() ||
                                  (n->isNegative() && !userRight(s.m, "NADJUST", users::Reading::Exact));
                        break;
                    case CommandOptions::Keypad::ItemMenu:
                        refused = (n->isZero() || n->isNegative()) &&
                                  !userRight(s.m, "NADJUST", users::Reading::Exact);
                        break;
                    case CommandOptions::Keypad::Any:
                        break;
                }
            if (refused) {
                ui::dialogs().message(kNoPrivileges, ui::Icon::Warning);
            } else {
                BillLine line = s.line();
                line.edit();
                line.setQty(*n);
                line.post();
                changed = true;
            }
        }
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The quantity could not be changed."), e);
    }
    // The totals run whether the quantity changed, was refused or failed.
    s.totals();
    return changed;
}

std::optional<Money> gramQuantity(const QString& caption) {
    qsizetype digits = 0;
    while (digits < caption.size() && digits < 6 && caption[digits].isDigit()) ++digits;
    // A caption that does not start with a digit is not a gram key.
    if (digits == 0) return std::nullopt;
    const int grams = caption.left(digits).toInt();
    return Money::fromInt(grams) / Money::fromInt(1000);
}

bool gramKey(TouchSession& s, const QString& caption) {
    if (!s.hasLines() || s.printed()) return false;
    const auto qty = gramQuantity(caption);
    if (!qty) return false;
    try {
        return setCurrentQuantity(s, *qty);
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The quantity could not be changed."), e);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Deleting and voiding

namespace {

// The table bill's delete key: an empty line of no amount goes at once; an
// unsent line is deleted; a sent line gets a reversing line, so that the
// kitchen hears of the void, or with MYDEL 1 is deleted behind a password.
bool deleteTableLine(TouchSession& s) {
    Tposmodule& m = s.m;
    Dataset& line = *m.items;
    bool deleted = false;
    try {
        // A pending edit is saved first, so that the checks below read stored values.
        if (line.isEditing()) line.post();
        // An empty line of no amount is removed even on a printed or paid bill, because this test
        // comes before those checks.
        if (s.hasLines() && s.line().description().isEmpty() && s.line().total().isZero()) {
            line.remove();
            return true;
        }
        if (!s.hasLines() || s.printed() || s.paid()) return false;
        if (!s.line().printed()) {
            line.remove();
            deleted = true;
        } else if (m.settingInt(QStringLiteral("MYDEL")) != 1) {
            appendReversingLine(m, s.line().qty());
            deleted = true;
        } else {
            const std::optional<QString> typed = ui::dialogs().password(kPasswordText, kPasswordCaption);
            Dataset& users = s.screenUsers();
            // The typed password must belong to a user in the screen's users copy who has
            // POSDELETE. Otherwise nothing is deleted.
            if (typed && users::checkRight(users, *typed, QStringLiteral("POSDELETE"))) {
                line.remove();
                deleted = true;
            }
        }
    } catch (const std::exception& e) {
        commandFailed(m, QStringLiteral("The line could not be deleted."), e);
    }
    s.totals();
    return deleted;
}

}  // namespace

bool deleteLine(TouchSession& s) {
    if (s.commands.tableRules) return deleteTableLine(s);
    const bool atOnce = s.commands.deleteAtOnce;
    // Deleting at once skips the paid check, but a printed bill still blocks it.
    if (!s.hasLines() || s.printed() || (s.paid() && !atOnce)) return false;
    Dataset& line = *s.m.items;
    bool deleted = false;
    try {
        if (atOnce || s.m.settingInt(QStringLiteral("MYDEL")) == 1) {
            line.remove();
            deleted = true;
        } else {
            const std::optional<QString> typed = ui::dialogs().keypad();
            Dataset& users = s.screenUsers();
            // Only a password that authorises a user in the screen's users copy goes on. Without
            // one, deleted stays false.
            if (const users::Authoriser by = users::authorise(users, typed.value_or(QString()))) {
                // The user is known but lacks posdelete: the command returns without running the
                // totals.
                if (!by.hasRight(QStringLiteral("posdelete"))) return false;
                line.remove();
                deleted = true;
            }
        }
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The line could not be deleted."), e);
    }
    s.totals();
    return deleted;
}

bool voidLine(TouchSession& s) {
    if (!s.hasLines()) return false;
    Tposmodule& m = s.m;
    Dataset& line = *m.items;
    try {
        // The pending edit is saved so that the quantity read next is the stored one.
        if (line.isEditing()) line.post();
        const Money qty = BillLine(line).qty();
        // A line of quantity 0 has nothing to reverse.
        if (qty.isZero()) return false;
        // The check is given the reversal's quantity as text: a quantity of 2 is passed as "-2".
        if (!minusQuantityAllowed(s, QStringLiteral("-") + qty.toExactString())) return false;
        appendReversingLine(m, qty);
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The line could not be voided."), e);
        s.totals();
        return false;
    }
    s.totals();
    return true;
}

bool deleteLastTransaction(TouchSession& s) {
    // Unlike deleteLine, this always asks for a password, whatever MYDEL or the screen's options
    // say.
    const std::optional<QString> typed = ui::dialogs().password(kPasswordPrompt, QStringLiteral("..."));
    try {
        if (!users::checkRight(s.screenUsers(), typed.value_or(QString()), QStringLiteral("posdelete")))
            return false;
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The line could not be deleted."), e);
        return false;
    }
    Dataset& line = *s.m.items;
    try {
        // The line on which the items dataset stands is removed.
        line.remove();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The line could not be deleted."), e);
    }
    s.totals();
    try {
        // The cursor moves to the bill's last line so that the screen shows a current line. A
        // failure here is only logged.
        if (line.isActive()) line.last();
    } catch (const std::exception& e) {
        qWarning() << "the last line could not be selected:" << e.what();
    }
    // Once the password was accepted, the command reports true, even when the removal failed.
    return true;
}

// ---------------------------------------------------------------------------
// Discounts

DiscountKind discountKind(Money typed) {
    // 150 is an amount. 100.5 is neither (under 101 but over 100), and so is -5. 0 to 100 is a
    // percentage.
    if (typed >= Money::fromInt(101)) return DiscountKind::Amount;
    if (typed.isNegative() || typed > kHundred) return DiscountKind::OutOfRange;
    return DiscountKind::Percent;
}

std::optional<Money> amountAsPercent(Money amount, Money billTotal) {
    if (billTotal.isZero()) return std::nullopt;
    // Multiplied first: 250 of 1,000 gives 25000 / 1000 = 25.
    return amount * kHundred / billTotal;
}

Money lineDiscount(Money percent, Money itemDiscount, std::optional<Money> maxDiscount) {
    // 10 % plus the item's own 5 % with a cap of 12 gives 12. 60 plus 50 with no cap gives 110,
    // which is cut to 100.
    Money d = percent + itemDiscount;
    if (maxDiscount && d > *maxDiscount) d = *maxDiscount;
    return std::min(d, kHundred);
}

bool discountAll(TouchSession& s) {
    Tposmodule& m = s.m;
    const bool table = s.commands.tableRules;
    // The posdiscount right is read as yes/no from the logged-in user. A printed bill blocks only
    // the table bill.
    if (!s.hasLines() || (table && s.printed()) || !userRight(m, "posdiscount", users::Reading::YesNo))
        return false;
    std::optional<QString> typed;
    if (table) {
        // The number keypad; the totals run whatever the answer.
        ui::Question q;
        q.kind = QStringLiteral("tableno");
        const ui::Answer a = ui::dialogs().ask(q);
        if (a.accepted) typed = a.text;
    } else {
        typed = ui::dialogs().input(QStringLiteral("..."), kDiscountPrompt);
    }
    // A cancelled keypad leaves typed empty. The table bill still runs its totals; other screens
    // return with nothing run.
    if (!typed) {
        if (table) s.totals();
        return false;
    }
    bool changed = false;
    try {
        const auto v = readNumber(typed);
        // Text that is not a number counts as out of range here, but the first branch below shows
        // no message for it.
        const DiscountKind kind = v ? discountKind(*v) : DiscountKind::OutOfRange;
        std::optional<Money> percent;
        if (!v) {
            // Not a number: nothing changes.
        } else if (kind == DiscountKind::OutOfRange) {
            ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
        } else if (kind == DiscountKind::Amount) {
            // The bill's total before the command: the amount becomes one
            // percentage for every line.
            percent = amountAsPercent(*v, s.bill().total());
            // A flat discount gives every line the percentage as it is: an
            // amount above the bill's total, or off a bill below 0, would be
            // no discount between 0 and 100 %. (Elsewhere each line's share
            // is capped at 100 %.)
            if (percent && s.commands.flatDiscount && (percent->isNegative() || *percent > kHundred)) {
                ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
                percent.reset();
            }
        } else {
            percent = *v;
        }
        if (percent) {
            Dataset& line = *m.items;
            KeepLine keep(line);
            // An amount off lines without a discount of their own, each
            // taking the percentage as it is, comes off exactly.
            const Money charged = shownTotal(sumLines(readTouchLines(line)), vatIncluded(m));
            // exact stays true only for an amount whose lines had no discount before and each
            // ended with exactly the percentage.
            bool exact = kind == DiscountKind::Amount;
            line.first();
            // With flatDiscount this loop walks every line to the end. So the item-aware loop
            // below never runs for such a screen.
            while (!line.eof() && s.commands.flatDiscount) {
                exact = exact && BillLine(line).discount().isZero();
                line.edit();
                BillLine(line).setDiscount(*percent);
                line.post();
                changed = true;
                line.next();
            }
            while (!line.eof()) {
                BillLine current(line);
                const QString item = current.item();
                Dataset& stock = *m.stock;
                // The stock query is reopened per line with that line's item, to read its own
                // SALESDISC.
                stock.close();
                stock.setParam(QStringLiteral("myitem"), item);
                stock.open();
                // The table bill gives the typed discount alone.
                const Money itemDiscount =
                    stock.isEmpty() || table ? Money() : stock[QStringLiteral("SALESDISC")].asMoney();
                std::optional<Money> maxDiscount;
                const Money base = *percent + itemDiscount;
                // MAXDISC is looked up only when a discount applies and the line has a quantity,
                // price, description and item. Otherwise the cap stays unset.
                if (!base.isZero() && !current.qty().isZero() && !current.price().isZero() &&
                    !current.description().isEmpty() && !item.isEmpty()) {
                    Dataset& cap = *m.MYSTOCK;
                    cap.close();
                    cap.setParam(QStringLiteral("myitem"), item);
                    cap.open();
                    if (!cap.isEmpty() && !cap[QStringLiteral("MAXDISC")].isNull())
                        maxDiscount = cap[QStringLiteral("MAXDISC")].asMoney();
                }
                exact = exact && current.discount().isZero();
                line.edit();
                current.setDiscount(lineDiscount(*percent, itemDiscount, maxDiscount));
                line.post();
                // A line capped by MAXDISC or by 100 % ends below the percentage, so the bill is
                // no longer charged exactly.
                exact = exact && current.discount() == *percent;
                changed = true;
                line.next();
            }
            // With a charged total of 9,000 and 1,000 typed, 8,000 is charged exactly, with no
            // rounding of the spread percentage.
            if (exact && changed) chargeExactly(m, charged - *v);
        }
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The discount could not be given."), e);
    }
    s.totals();
    return changed;
}

bool percentDiscount(TouchSession& s) {
    Tposmodule& m = s.m;
    if (!s.hasLines() || !userRight(m, "posdiscount", users::Reading::YesNo)) return false;
    const auto v = readNumber(ui::dialogs().input(QStringLiteral("..."), kPercentPrompt));
    if (!v) return false;
    // Only 0 to 100 is accepted here; an amount of 101 or more is out of range for a single line.
    if (discountKind(*v) != DiscountKind::Percent) {
        ui::dialogs().message(kDiscountOutOfRange, ui::Icon::Warning);
        return false;
    }
    try {
        Dataset& line = *m.items;
        line.edit();
        BillLine(line).setDiscount(*v);
        line.post();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The discount could not be given."), e);
        return false;
    }
    s.totals();
    return true;
}

// ---------------------------------------------------------------------------
// The line and the bill

bool lineNotes(TouchSession& s) {
    if (!s.hasLines() || s.printed()) return false;
    ui::Question q;
    q.kind = QStringLiteral("mynotes");
    q.caption = kNotesCaption;
    const ui::Answer a = ui::dialogs().ask(q);
    // Screens that keep DEBITLC only report whether the dialog was accepted.
    if (!s.commands.notesClearDebitLc) return a.accepted;
    try {
        BillLine line = s.line();
        line.edit();
        // DEBITLC is cleared even when the dialog was cancelled.
        line.setDebitLc(Money());
        line.post();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The note could not be saved."), e);
    }
    return a.accepted;
}

bool toggleBooking(TouchSession& s) {
    if (!s.hasLines() || s.printed()) return false;
    try {
        BillLine line = s.line();
        // A line the kitchen has is not held back on the table bill.
        if (s.commands.tableRules && line.printed()) return false;
        line.edit();
        // "BOOK" becomes "False"; any other sent state becomes "BOOK".
        line.setSent(line.sent() == kBook ? kFalse : kBook);
        line.post();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The line could not be held back."), e);
        return false;
    }
    s.totals();
    return true;
}

bool freeByPoint(TouchSession& s) {
    Tposmodule& m = s.m;
    if (!s.hasLines()) return false;
    Dataset& line = *m.items;
    const Money pointsOut = m.settingMoney(QStringLiteral("POINTOUTQTY"));
    const int contact = int(s.bill().contact());
    const Money lineTotal = s.line().total();
    // A line that charges nothing (already free, or a reversal) is not paid
    // with points again.
    const bool allowed = contact != 0 && !pointsOut.isZero() && pointsOut <= s.CustomerPointBalance &&
                         s.line().pointsClass() == QLatin1String("YES") && lineTotal > Money() &&
                         lineTotal <= m.settingMoney(QStringLiteral("POINTOUTAMOUNT"));
    if (!allowed) {
        ui::dialogs().message(kNotEnoughPoints, ui::Icon::Warning);
        return false;
    }
    // The movement first: a line freed without its points spent would be a
    // gift.
    Movement mv;
    mv.contact = contact;
    mv.pointOut = pointsOut;
    mv.total = lineTotal;
    mv.bill = s.bill().id().toInt();
    mv.day = m.today();
    mv.time = QTime::currentTime();
    int64_t movement = 0;
    try {
        // The server returns the new movement's ID, which is kept so that the movement can be
        // deleted if freeing the line fails.
        movement = writeMovement(m.server(), mv);
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(kErrorToSave, e));
        return false;
    }
    try {
        BillLine freed(line);
        freed.edit();
        // A 100 % discount makes the line free.
        freed.setDiscount(kHundred);
        freed.post();
    } catch (const std::exception& e) {
        // The line stays as it was: the points go back to the customer.
        rollBack(line);
        QString said = QStringLiteral("The line could not be freed; the points were not spent.");
        try {
            // The movement row written above is deleted by its ID, so the customer keeps the
            // points.
            m.server().exec(QStringLiteral("delete from CONTACTDET where ID = ?"), {Value(movement)});
        } catch (const std::exception& undo) {
            qWarning() << "free by point, taking back the movement" << movement << ":" << undo.what();
            said = QStringLiteral(
                       "The line could not be freed, and its points movement could not be "
                       "taken back (%1).")
                       .arg(errorText(undo));
        }
        commandFailed(s.m, said, e);
        s.totals();
        return false;
    }
    // The session's balance drops only after both writes succeeded: 80 less 50 leaves 30.
    s.CustomerPointBalance -= pointsOut;
    s.totals();
    return true;
}

bool salesMan(TouchSession& s) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    ui::Question q;
    q.kind = QStringLiteral("mychef");
    q.caption = kChefCaption;
    // The picker sets SelectedChefName when the cashier chooses a chef.
    const bool chosen = ui::pickChef(q);
    try {
        if (chosen) {
            // The bill stays in edit; the next totals post it.
            Bill b(bill);
            b.edit();
            b.setSalesPerson(SelectedChefName);
        }
        // The bill's extra note goes onto every line even when no chef was chosen. With the bill
        // still in edit, that is the edited bill.
        const QString note = Bill(bill).extraNote();
        Dataset& lines = *m.items;
        KeepLine keep(lines);
        lines.first();
        while (!lines.eof()) {
            BillLine line(lines);
            line.edit();
            line.setExtraNote(note);
            line.post();
            lines.next();
        }
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The sales person could not be saved."), e);
    }
    // Reports the picker's choice, even when saving failed.
    return chosen;
}

QString dineInTakeAway(TouchSession& s) {
    try {
        Bill bill = s.bill();
        bill.edit();
        // Any TABLENO other than kDineIn becomes kDineIn.
        bill.setTableNo(bill.tableNo() == kDineIn ? kTakeAway : kDineIn);
        bill.post();
        // The value is read again from the posted bill. On failure the result is an empty string.
        return s.bill().tableNo();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The bill could not be saved."), e);
        return QString();
    }
}

bool newBill(TouchSession& s) {
    // Beside a bill with lines, or when the till is left on no bill.
    if (s.bill().exists() && !s.hasLines()) return false;
    return ui::show(s.startBill());
}

bool changePrice(TouchSession& s) {
    Tposmodule& m = s.m;
    if (!s.hasLines() || !users::hasRight(*m.touser, s.commands.priceRight, users::Reading::YesNo))
        return false;
    Dataset& line = *m.items;
    try {
        // The input box starts with the line's current price, written exactly.
        const auto v = readNumber(ui::dialogs().input(QStringLiteral("..."), kNewPricePrompt,
                                                      BillLine(line).price().toExactString()));
        if (!v) return false;
        BillLine changed(line);
        changed.edit();
        changed.setPrice(*v);
        changed.post();
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The price could not be changed."), e);
        return false;
    }
    s.totals();
    return true;
}

void excludeVat(TouchSession& s) {
    Dataset& line = *s.m.items;
    try {
        KeepLine keep(line);
        line.first();
        while (!line.eof()) {
            BillLine l(line);
            l.edit();
            // Both the rate and the stored VAT amount are zeroed, so that no line keeps a VAT
            // total of its own.
            l.setVat(Money());
            l.setVatAmount(Money());
            l.post();
            line.next();
        }
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The VAT could not be removed."), e);
    }
    // The totals run even when some line failed, so the bill shows any lines already changed.
    s.totals();
}

bool openInvoiceAfterPrint(TouchSession& s, bool keypad) {
    Tposmodule& m = s.m;
    const std::optional<QString> typed =
        keypad ? ui::dialogs().keypad() : ui::dialogs().password(kPasswordText, kPasswordCaption);
    if (!typed) return false;
    try {
        // The password is checked against the data module's users table, not the screen's copy.
        if (!users::checkRight(*m.touser, *typed, QStringLiteral("esinv"))) return false;
        Bill bill = s.bill();
        bill.edit();
        // Clearing the printed flag is what lets the other commands' printed checks pass again.
        bill.setPrinted(false);
        bill.post();
        return true;
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The bill could not be opened again."), e);
        return false;
    }
}

void setCustomer(TouchSession& s, const ChosenCustomer& c) {
    try {
        Bill bill = s.bill();
        bill.edit();
        bill.setName(c.name);
        bill.setContact(c.id);
        bill.post();
        // The balance is taken only after the bill posted, so a failed save leaves the old
        // customer's balance.
        s.CustomerPointBalance = c.balance;
    } catch (const std::exception& e) {
        commandFailed(s.m, QStringLiteral("The customer could not be put on the bill."), e);
    }
}

std::function<std::optional<ChosenCustomer>(Tposmodule&)>& customerWindow() {
    // A function-local static, empty until some caller assigns a window through the returned
    // reference.
    static std::function<std::optional<ChosenCustomer>(Tposmodule&)> window;
    return window;
}

bool contactInfo(TouchSession& s) {
    const auto& window = customerWindow();
    if (!window) {
        notAvailable(QStringLiteral("Contact Info"));
        return false;
    }
    std::optional<ChosenCustomer> c;
    try {
        c = window(s.m);
    } catch (const std::exception& e) {
        // A window that throws is logged and treated like a cancel.
        qWarning() << "customer window:" << e.what();
    }
    if (!c) return false;
    setCustomer(s, *c);
    return true;
}

// ---------------------------------------------------------------------------
// The till

bool openDrawer(Tposmodule& m) {
    std::unique_ptr<Trepmodule> own;
    Trepmodule* reports = repmodule;
    // Without a shared report module, one is created for this call and freed when the function
    // returns.
    if (!reports) {
        own = std::make_unique<Trepmodule>(m);
        reports = own.get();
    }
    report::Report& r = reports->frxReport1;
    // The printer name is saved so that it can be restored after printing, whether the print
    // succeeded, failed or threw.
    const QString before = r.printerName();
    bool printed = false;
    try {
        // The receipt printer kicks the drawer: a template that names no
        // printer of its own goes there, not to whichever printer the last
        // document (a kitchen ticket) used.
        const QString receipts = m.setting(QStringLiteral("PINVOICE")).trimmed();
        // An empty PINVOICE leaves the report's current printer as it is.
        if (!receipts.isEmpty()) r.setPrinterName(receipts);
        const report::PrintOutcome out = r.printTemplate(report::PrintRequest(QStringLiteral("drawer.fr3")));
        if (!out.printed()) qWarning() << "drawer:" << out.reason << out.result.error;
        printed = out.printed();
    } catch (const std::exception& e) {
        qWarning() << "drawer:" << e.what();
    }
    r.setPrinterName(before);
    return printed;
}

QString switchPrinter(Tposmodule& m) {
    Dataset& settings = *m.CONFIGS;
    try {
        // The settings are opened first so that edit works on a closed dataset.
        if (!settings.isActive()) settings.open();
        settings.edit();
        Field& f = settings[QStringLiteral("MYPRN")];
        // Any value other than "ON", including an empty one, becomes "ON".
        f.setValue(f.asString() == QLatin1String("ON") ? QStringLiteral("OFF") : QStringLiteral("ON"));
        settings.post();
        // Post only stages the change; applyUpdates writes it to the database.
        settings.applyUpdates();
    } catch (const std::exception& e) {
        // The half-made change is dropped: the settings stay as stored.
        rollBack(settings);
        try {
            settings.cancelUpdates();
        } catch (const std::exception& undo) {
            qWarning() << "printer switch: the change could not be dropped:" << undo.what();
        }
        ui::show(Outcome::failed(kErrorToSave, e));
    }
    try {
        // The settings are reopened in every case, so m.setting reads what is stored, whether the
        // switch worked or was dropped.
        settings.close();
        settings.open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The settings could not be read again."), e));
    }
    return m.setting(QStringLiteral("MYPRN"));
}

CashInBack cashInBack(TouchSession& s) {
    Tposmodule& m = s.m;
    Dataset& line = *m.items;
    const bool lines = s.hasLines();
    // With VORNIX "True", the current line must carry a sales person's note before payment. This
    // is checked before the no-lines case.
    if (lines && m.setting(QStringLiteral("VORNIX")) == QLatin1String("True") &&
        BillLine(line).extraNote().isEmpty()) {
        ui::dialogs().message(kSaleManObligatory, ui::Icon::Warning);
        return CashInBack::SalesManMissing;
    }
    // A bill with no lines has nothing to pay, so the screen closes.
    if (!lines) return CashInBack::CloseScreen;
    // Nothing is paid for that is not saved.
    if (!ui::show(s.saveEdits())) return CashInBack::NotSaved;
    return CashInBack::Tender;
}

}  // namespace sale
