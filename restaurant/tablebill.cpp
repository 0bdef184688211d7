/*
 * Commands a table bill runs on its header, plus the text for the customer pole display. Each
 * command asks the cashier through ui::dialogs, then changes the session's bill inside
 * sale::changed, which gives its success as a bool. Commands that must not touch a printed bill
 * check s.printed() before asking anything. The pole text is built by poleDisplayText alone, so
 * showOnPole only gathers the port, company name and total, and writes the bytes.
 */
#include "restaurant/tablebill.h"

#include <QDebug>
#include <QTime>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "restaurant/tables.h"
#include "sale/bill.h"
#include "sale/closebill.h"
#include "sale/touchsession.h"
#include "ui/p_mychef.h"
#include "ui/pickers.h"

namespace restaurant {

namespace {

const QString kPoleAmount = QStringLiteral("Your amount = ");
constexpr int kPoleHead = 20;

// The number typed on the number keypad; nothing when cancelled or no number.
std::optional<Money> keypadNumber() {
    ui::Question q;
    q.kind = QStringLiteral("tableno");
    const ui::Answer a = ui::dialogs().ask(q);
    // Cancel gives nothing, and so does a text Money cannot parse.
    if (!a.accepted) return std::nullopt;
    return Money::tryParse(a.text);
}

}  // namespace

bool freeItem(sale::TouchSession& s) {
    // With no lines or a printed bill, the command returns before a password is asked.
    if (!s.hasLines() || s.printed()) return false;
    Dataset* users = nullptr;
    try {
        // If the user list cannot be read, the failure is reported and no password is asked for.
        users = &s.screenUsers();
    } catch (const std::exception& e) {
        sale::commandFailed(s.m, QStringLiteral("The password could not be checked."), e);
        return false;
    }
    // Asked again until a user's password is typed: Cancel, like a wrong
    // password, shows the keypad again.
    users::Authoriser found;
    while (!found) {
        const QString typed = ui::dialogs().keypad().value_or(QString());
        try {
            // An error while checking a password ends the loop and the command, and the line is
            // left as it was.
            found = users::authorise(*users, typed, users::Match::OrShifted);
        } catch (const std::exception& e) {
            sale::commandFailed(s.m, QStringLiteral("The password could not be checked."), e);
            return false;
        }
    }
    bool freed = false;
    // The right is read from the user who typed the password, not from the logged-in one. Without
    // it, nothing is changed and false is returned.
    const bool may = found.hasRight(QStringLiteral("CHANGEPRICE"), users::Reading::YesNo);
    if (may) {
        freed = sale::changed(s.m, QStringLiteral("The line could not be freed."), [&] {
            sale::BillLine line = s.line();
            line.edit();
            line.setPrice(Money());
            line.post();
        });
    }
    // Totals are recalculated whether or not the line was freed.
    s.totals();
    return freed;
}

bool guests(sale::TouchSession& s) {
    if (s.printed()) return false;
    const std::optional<Money> n = keypadNumber();
    if (!n) return false;
    return sale::changed(s.m, QStringLiteral("The guests could not be saved."), [&] {
        sale::Bill bill = s.bill();
        bill.edit();
        // The keypad may give a decimal, but COVER takes a whole number: 3.7 guests becomes 4.
        bill.setCover(n->roundToInt());
        bill.post();
    });
}

bool tableNumber(sale::TouchSession& s) {
    // With CCD "7" the command stops before the keypad is shown.
    if (s.m.setting(QStringLiteral("CCD")) == QLatin1String("7")) {
        ui::dialogs().message(sale::kNoPrivilegesTable, ui::Icon::Warning);
        return false;
    }
    ui::Question q;
    q.kind = QStringLiteral("tablenoC");
    q.caption = QStringLiteral("Table No");
    q.extra.insert(QStringLiteral("value"), s.bill().tableNo());
    const ui::Answer a = ui::dialogs().ask(q);
    const QString no = a.text.trimmed();
    // A cancel or a blank entry leaves the table number unchanged.
    if (!a.accepted || no.isEmpty()) return false;
    // The database refuses a second open bill on one table: the waiter is
    // told which table is open, and the bill keeps its table (and what else
    // was being changed on it, such as the guests).
    sale::Bill bill = s.bill();
    const QString before = bill.tableNo();
    // This is read before edit(), so the error path knows whether the bill already had unsaved
    // changes of its own to keep.
    const bool wasEditing = bill.dataset().isEditing();
    try {
        bill.edit();
        bill.setTableNo(no);
        bill.post();
        return true;
    } catch (const std::exception& e) {
        // Only an error whose text names TABLE_ALREADY_OPEN gets the put-back and the message
        // naming the table; any other error is reported in general terms.
        if (!isTableAlreadyOpen(e)) {
            sale::commandFailed(s.m, QStringLiteral("The table number could not be changed."), e);
            return false;
        }
        qWarning() << "table number:" << e.what();
        try {
            // If the bill was already being edited, only the table number is restored and its
            // other pending changes stay. Otherwise the edit this command started is rolled back.
            if (wasEditing)
                bill.setTableNo(before);
            else
                sale::rollBack(bill.dataset());
        } catch (const std::exception& undo) {
            // A failed put-back is only logged; the waiter still sees which table is open.
            qWarning() << "table number: the bill could not be put back:" << undo.what();
        }
        ui::dialogs().message(tableAlreadyOpenMessage(no), ui::Icon::Warning);
        return false;
    }
}

bool isTableAlreadyOpen(const std::exception& e) {
    // The check matches a substring of the exception text, so any error whose message contains
    // TABLE_ALREADY_OPEN counts.
    return QString::fromUtf8(e.what()).contains(QLatin1String("TABLE_ALREADY_OPEN"));
}

QString tableAlreadyOpenMessage(const QString& tableNo) {
    return QStringLiteral("Table %1 is already open: choose another number.").arg(tableNo);
}

bool chooseWaiter(sale::TouchSession& s) {
    if (s.printed()) return false;
    try {
        // For a user that isWaiter accepts, the picker is not shown. If the user's rights cannot
        // be read, the command also stops, with only a log line.
        if (users::isWaiter(*s.m.touser)) return false;
    } catch (const std::exception& e) {
        qWarning() << "waiter: ALLTABLE:" << e.what();
        return false;
    }
    ui::Question q;
    q.kind = QStringLiteral("mychef");
    q.caption = QStringLiteral("Chef");
    if (!ui::pickChef(q)) return false;
    return sale::changed(s.m, QStringLiteral("The waiter could not be saved."), [&] {
        sale::Bill bill = s.bill();
        bill.edit();
        // SelectedChefName is read only after pickChef succeeded.
        bill.setChef(SelectedChefName);
        bill.post();
    });
}

bool bookTime(sale::TouchSession& s) {
    ui::Question q;
    q.kind = QStringLiteral("time");
    q.caption = QStringLiteral("Time");
    const ui::Answer a = ui::dialogs().ask(q);
    // The dialog's datetime is combined with a fallback of the module's today at the current time.
    const QDateTime booked = bookingMoment(a.extra.value(QStringLiteral("datetime")).toDateTime(),
                                           QDateTime(s.m.today(), QTime::currentTime()));
    // The bill is edited on accept and on cancel alike. True is returned only when the booking was
    // saved and accepted. A cancel that empties the booking still returns false.
    return sale::changed(s.m, QStringLiteral("The booking time could not be saved."),
                         [&] {
                             sale::Bill bill = s.bill();
                             bill.edit();
                             if (a.accepted) {
                                 bill.setBookedFor(booked);
                                 // A delivery bill booked for a time becomes a table.
                                 if (bill.billState() == sale::BillState::Delivery) {
                                     // The delivery's AUTONO becomes its table number, so AUTONO
                                     // 57 opens table "57". The cover is raised to at least 1.
                                     bill.setTableNo(bill.autoNo().toString());
                                     bill.setState(sale::BillState::Table);
                                     if (bill.cover() < 1) bill.setCover(1);
                                 }
                             } else {
                                 bill.clearBooking();
                             }
                             bill.post();
                         }) &&
           a.accepted;
}

QByteArray poleDisplayText(int port, const QString& companyName, Money total) {
    // Port 0 means the display is not in use: no bytes at all.
    if (port == 0) return {};
    QByteArray out = port == 3 ? QByteArray("\x0c") : QByteArray("\x1b\x40");
    QString head = companyName.left(kPoleHead);
    // The name is cut to 20 characters or padded with dots. "Cafe" becomes "Cafe" followed by 16
    // dots, and a total of 12.5 then follows as "Your amount = 12.500".
    head = head.leftJustified(kPoleHead, u'.');
    out += head.toLatin1();
    out += kPoleAmount.toLatin1();
    out += total.rounded(3).format(QStringLiteral("0.000")).toLatin1();
    return out;
}

void showOnPole(sale::TouchSession& s) {
    Tposmodule& m = s.m;
    try {
        const int port = m.settingInt(QStringLiteral("MYCOM"));
        // If the port is unset or closed, the display is left as it was.
        if (port == 0 || !m.ccc.isOpen()) return;
        QString company;
        if (m.tocomp && m.tocomp->isActive() && !m.tocomp->isEmpty())
            company = (*m.tocomp)[QStringLiteral("NAME1")].asString();
        const sale::Bill bill = s.bill();
        if (!bill.exists()) return;
        // A failed write is only logged, and the sale carries on.
        if (m.ccc.write(poleDisplayText(port, company, bill.total())) < 0)
            qWarning() << "pole display: the text was not written";
    } catch (const std::exception& e) {
        // No error here reaches the caller: a display fault must not stop the sale screen.
        qWarning() << "pole display:" << e.what();
    }
}

}  // namespace restaurant
