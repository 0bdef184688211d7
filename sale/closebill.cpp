#include "sale/closebill.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTime>
#include <functional>
#include <optional>
#include <vector>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "sale/accounts.h"
#include "sale/bill.h"
#include "sale/billsession.h"
#include "sale/touchtotals.h"
#include "ui/p_repmodule.h"

namespace sale {

namespace {

// How long a closing waits for another till's points on the same customer.
constexpr int kPointsWaitMs = 5000;

const QString kReceiptTemplate = QStringLiteral("touchinv.fr3");
const QString kTicketTemplate = QStringLiteral("touchorder.fr3");
const QString kTicketQuery = QStringLiteral("BDEtable1");

// What the cashier is told.
const QString kNotCharged = QStringLiteral("The bill could not be charged to the account: %1");
const QString kPointsNotRecorded = QStringLiteral("The points were not recorded: %1");
const QString kReceiptNotPrinted = QStringLiteral("The receipt was not printed: %1");
const QString kInvNotWritten = QStringLiteral("inv.txt cannot be written (%1): the bill stays open.");
const QString kReceiptProgram = QStringLiteral("hash.exe: %1");
const QString kChefNotPrinted = QStringLiteral("Chef ticket %1 not printed: %2");
const QString kStationNotPrinted = QStringLiteral("%1 ticket not printed: %2");
const QString kNotNumbered = QStringLiteral("The order did not reach the kitchen screen: %1");
const QString kKitchenPending =
    QStringLiteral("Not sent to the kitchen: %1. The bill stays open: close it again to send these lines.");
const QString kNotSaved = QStringLiteral("Error To Save!!! %1");
const QString kTotalsWrong =
    QStringLiteral("The bill's totals are not the sum of its lines: it cannot be closed.");
const QString kReceiptAgain = QStringLiteral("The receipt was not printed: %1\nTry again?");
const QString kReceiptPending = QStringLiteral(
    "The bill stays open until its receipt prints: close it again to print it (or switch the printer off).");
const QString kNotMarked = QStringLiteral("The tickets printed, but the lines could not be marked sent: %1");

QString what(const std::exception& e) {
    return errorText(e);
}

// The cashier hears about everything that did not work, once.
CloseResult told(CloseResult r, CloseStatus status) {
    r.status = status;
    if (!r.problems.isEmpty()) ui::dialogs().message(r.problems.join(u'\n'), ui::Icon::Warning);
    return r;
}

void postPendingLine(Dataset& lines) {
    if (!lines.isActive() || !lines.isEditing()) return;
    try {
        lines.post();
    } catch (const std::exception& e) {
        rollBack(lines);
        ui::show(Outcome::failed(QStringLiteral("The current line could not be saved; it was dropped."), e));
    }
}

bool hasLines(Dataset& lines) {
    return lines.isActive() && !lines.isEmpty();
}

// Lines kept in cached updates (the table bill) are written before
// anything is printed from the database.
void writeCachedLines(Dataset& lines) {
    if (!lines.cachedUpdates() || !lines.updatesPending()) return;
    lines.applyUpdates();
    lines.close();
    lines.open();
    // Opening turns the cache off: the lines stay in cached updates.
    lines.setCachedUpdates(true);
}

// The bill has had its account, points and tickets; `receiptDue` keeps
// its receipt waiting for the printer.
void markPrinted(Dataset& bills, bool receiptDue) {
    Bill bill(bills);
    bill.edit();
    bill.setPrinted(true);
    bill.setReceiptDue(receiptDue);
    bill.post();
}

// --- receipt -------------------------------------------------------------------

struct ReceiptStage {
    bool stop = false;  // the closing cannot go on
    bool printed = false;
    bool failed = false;  // the till's printer did not print it
    QString reason;
    QStringList problems;
};

// The receipt program beside the till takes the bill instead of the printer.
ReceiptStage runReceiptProgram(const QString& program, const QString& billId, const CloseOptions& o) {
    ReceiptStage s;
    QFile inv(platform::localFile(QStringLiteral("inv.txt")));
    if (!inv.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        inv.write((billId + u'\n').toUtf8()) < 0 || !inv.flush()) {
        s.stop = true;
        s.problems << kInvNotWritten.arg(inv.errorString());
        return s;
    }
    inv.close();
    QProcess p;
    p.setWorkingDirectory(platform::workingFolder());
    p.start(QFileInfo(program).absoluteFilePath(), QStringList());
    if (!p.waitForStarted()) {
        s.problems << kReceiptProgram.arg(p.errorString());
    } else if (!p.waitForFinished(o.receiptProgramTimeoutMs)) {
        s.problems << kReceiptProgram.arg(QStringLiteral("did not finish"));
        p.kill();
        p.waitForFinished(1000);
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        s.problems << kReceiptProgram.arg(QStringLiteral("ended with code %1").arg(p.exitCode()));
    }
    return s;
}

// How a screen's closing prints.
struct Way {
    bool chefTickets = true;
    // The receipt goes to the printer its template names, and only when it
    // names none to the settings' PINVOICE (else PINVOICE always; an empty
    // PINVOICE leaves the template's own).
    bool templatePrinterFirst = false;
    QString copiesPrefix = QStringLiteral("41");
    // ORDERSCREEN "SCREEN" numbers the lines instead of printing tickets.
    bool kitchenScreen = true;
    // The table bill prints a third chef ticket, and each present chef
    // ticket even without ORDERCHEF (on the printer its template names).
    bool tableChefTickets = false;
};

ReceiptStage printReceipt(Tposmodule& m, Trepmodule& rep, const QString& printer, const Way& way,
                          const CloseOptions& o) {
    Dataset& bill = *m.CURRFAC;
    const QString program = platform::localFile(QStringLiteral("hash.exe"));
    if (QFileInfo(program).isFile()) return runReceiptProgram(program, Bill(bill).id().toString(), o);
    ReceiptStage s;
    if (m.setting(QStringLiteral("MYPRN")) == QLatin1String("OFF")) return s;
    report::PrintRequest request(kReceiptTemplate);
    if (!printer.trimmed().isEmpty()) request.printer = printer;
    request.withCopies(receiptCopies(Bill(bill).account(), way.copiesPrefix)).whenFileExists();
    const report::PrintOutcome out = rep.frxReport1.printTemplate(request);
    s.printed = out.printed();
    s.failed = !s.printed;
    s.reason = out.reason;
    return s;
}

// The receipt, offered again while it does not print and the cashier asks
// for another try. What still failed is a problem of the closing.
ReceiptStage printReceiptOffered(Tposmodule& m, Trepmodule& rep, const Way& way, const CloseOptions& o) {
    QString printer = m.setting(QStringLiteral("PINVOICE"));
    report::Report& r = rep.frxReport1;
    if (way.templatePrinterFirst && r.loadFromFile(kReceiptTemplate) &&
        !r.templatePrinter().trimmed().isEmpty())
        printer = r.templatePrinter();
    ReceiptStage s = printReceipt(m, rep, printer, way, o);
    while (s.failed &&
           ui::dialogs().confirm(ui::Icon::Question, ui::Buttons::YesNo, kReceiptAgain.arg(s.reason)))
        s = printReceipt(m, rep, printer, way, o);
    if (s.failed) s.problems << kReceiptNotPrinted.arg(s.reason);
    return s;
}

// --- tickets ---------------------------------------------------------------------

enum class Ticket { Printed, Empty, Failed };
struct TicketOutcome {
    Ticket status = Ticket::Empty;
    QString error;
};

// The loaded ticket narrowed by `filter`, printed on `printer` when its
// query has lines. A query that cannot run is a failure, not an empty
// ticket: its lines must not be taken as sent.
TicketOutcome printTicket(report::Report& r, const QString& printer, const QString& filter) {
    report::Query* q = r.findQuery(kTicketQuery);
    if (!q) return {Ticket::Failed, QStringLiteral("%1 has no query %2").arg(r.templateName(), kTicketQuery)};
    q->setFilter(filter);
    r.setPrinterName(printer);
    r.prepareReport();
    if (!q->isOpen()) return {Ticket::Failed, q->error()};
    if (q->recordCount() == 0) return {Ticket::Empty, QString()};
    const report::PrintResult res = r.print();
    if (!res.ok) return {Ticket::Failed, res.error.isEmpty() ? QStringLiteral("printing failed") : res.error};
    return {Ticket::Printed, QString()};
}

// The chef tickets of a send, narrowed by `filter` to the lines it sends.
QStringList printChefTickets(Tposmodule& m, Trepmodule& rep, const Way& way, const QString& filter) {
    QStringList problems;
    const QString printer = m.setting(QStringLiteral("ORDERCHEF"));
    if (printer.trimmed().isEmpty() && !way.tableChefTickets) return problems;
    report::Report& r = rep.frxReport1;
    QStringList files = {QStringLiteral("orderchef.fr3"), QStringLiteral("orderchef2.fr3")};
    if (way.tableChefTickets) files << QStringLiteral("orderchef3.fr3");
    for (const QString& file : files) {
        try {
            if (r.locate(file).isEmpty()) continue;  // each only when the till has it
            r.loadFromFile(file);
            const TicketOutcome t =
                printTicket(r, printer.trimmed().isEmpty() ? r.templatePrinter() : printer, filter);
            if (t.status == Ticket::Failed) problems << kChefNotPrinted.arg(file, t.error);
        } catch (const std::exception& e) {
            problems << kChefNotPrinted.arg(file, what(e));
        }
    }
    return problems;
}

// One line of the bill as the kitchen sees it.
struct KitchenLine {
    db::Value id;
    QString prn;
    QString station;
    Money clc;
    Money debitLc;
    bool unsent() const { return prn != kTrue && prn != kBook; }
};

std::vector<KitchenLine> readKitchenLines(Tposmodule& m, const db::Value& bill) {
    const db::Result r = m.pos().query(
        QStringLiteral("select ID, PRN, MYPRN, CLC, DEBITLC from ITEMS where CURRFAC = ? order by ID"),
        {bill});
    std::vector<KitchenLine> lines;
    lines.reserve(r.rows.size());
    for (const db::Row& row : r.rows)
        lines.push_back({row[0], row[1].toString(), row[2].toString(), row[3].toMoney(), row[4].toMoney()});
    return lines;
}

// The lines one send sends, and the filter that narrows a ticket to them.
struct KitchenSend {
    std::vector<KitchenLine> all;  // every line of the bill, by ID
    std::vector<db::Value> ids;    // the lines this send sends
    std::vector<bool> sends;       // per line of `all`: sent by this send
    QString filter;                // the lines of `ids`, as ID ranges
    bool readFailed = false;
    QString error;
    bool empty() const { return ids.empty(); }
};

// Runs of consecutive lines of the bill that all go, as ID ranges: the
// ticket's own query may select more (a kitchen-screen line keeps its PRN
// "False" once numbered), the ticket carries only these.
QString sendFilter(const std::vector<KitchenLine>& all, const std::vector<bool>& sends) {
    QStringList ranges;
    for (size_t i = 0; i < all.size();) {
        if (!sends[i]) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < all.size() && sends[last + 1]) ++last;
        const QString from = all[i].id.toString();
        const QString to = all[last].id.toString();
        ranges << (from == to ? QStringLiteral("ID=%1").arg(from)
                              : QStringLiteral("(ID>=%1 and ID<=%2)").arg(from, to));
        i = last + 1;
    }
    if (ranges.isEmpty()) return QString();
    return QStringLiteral("(%1)").arg(ranges.join(QStringLiteral(" or ")));
}

struct KitchenStage {
    QStringList printed, failed, problems;
    Money number;
    bool pending = false;    // some lines did not reach the kitchen
    bool notMarked = false;  // the tickets printed, but the lines still read as unsent
};

struct KitchenRules {
    bool screen = false;                    // ORDERSCREEN "SCREEN": number the lines, print no tickets
    bool numberOnlyWithoutDebitLc = false;  // the card closing numbers only lines whose DEBITLC is 0
    // The stations get their paper tickets also when the lines are numbered
    // for the kitchen screen (the card closing).
    bool ticketsOnScreen = false;
    QTime sentAt;
    // The printer the report is left on afterwards: the receipt's, so that
    // the drawer opens on the receipt printer.
    QString receiptPrinter;
    // The printed lines are marked sent (a booked table's are not: they go
    // to the kitchen again at the next order).
    bool markSent = true;
};

// The receipt template's printer as the report now stands (the receipt's
// own after printing it).
QString receiptPrinterOf(Trepmodule& rep) {
    report::Report& r = rep.frxReport1;
    r.loadFromFile(kReceiptTemplate);
    return r.printerName();
}

void printStationTickets(Tposmodule& m, Trepmodule& rep, const KitchenSend& send, KitchenStage& k) {
    report::Report& r = rep.frxReport1;
    const bool loaded = r.loadFromFile(kTicketTemplate);
    for (const KitchenStation& st : kKitchenStations) {
        const QString station = QString::fromLatin1(st.name);
        const QString printer = m.setting(QString::fromLatin1(st.column));
        if (printer.trimmed().isEmpty()) continue;  // a station without a printer gets no ticket
        bool hasLines = false;
        for (size_t i = 0; i < send.all.size() && !hasLines; ++i)
            hasLines = send.sends[i] && send.all[i].station == station;
        if (!hasLines) continue;
        TicketOutcome t;
        if (!loaded) {
            t = {Ticket::Failed, QStringLiteral("File No Exist : %1").arg(kTicketTemplate)};
        } else {
            try {
                t = printTicket(r, printer, stationFilter(station) + QStringLiteral(" and ") + send.filter);
            } catch (const std::exception& e) {
                t = {Ticket::Failed, what(e)};
            }
        }
        if (t.status == Ticket::Printed) k.printed << station;
        if (t.status == Ticket::Failed) {
            k.failed << station;
            k.problems << kStationNotPrinted.arg(station, t.error);
        }
    }
}

// Runs `fn` in one transaction of the POS database, again while another
// till holds what it needs, for at most `waitMs`.
template <class Fn>
void inPosTransaction(Tposmodule& m, int waitMs, Fn&& fn) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            db::inTransaction(m.pos(), fn);
            return;
        } catch (const db::Error& e) {
            if (!e.isLockConflict() || waited.elapsed() >= waitMs) throw;
        }
        QThread::msleep(20);
    }
}

// The kitchen-screen number and the lines' numbering in one transaction.
// The settings row is locked first: every till takes its numbers behind
// that lock, so the highest number read is final until this commits and
// two tills never hand out the same number.
Money numberForScreen(Tposmodule& m, const std::vector<db::Value>& ids, QTime sentAt, int waitMs) {
    Money number;
    inPosTransaction(m, waitMs, [&] {
        db::Connection& c = m.pos();
        c.query(QStringLiteral("select ID from CONFIGS with lock"));
        const db::Value max = c.scalar(QStringLiteral(
            "select max(clc) from items where PRN<>'True' AND PRN<>'BOOK'  and myprn is not null and "
            "myprn<>''"));
        number = max.toMoney() + Money::fromInt(1);
        auto st = c.prepare(QStringLiteral("update ITEMS set CLC = ?, FIDATE = ? where ID = ? and CLC = 0"));
        for (const db::Value& id : ids) {
            st->bindAll({db::Value(number), db::Value(sentAt), id});
            st->execute();
            st->reset();
        }
    });
    return number;
}

void markSent(Tposmodule& m, const std::vector<db::Value>& ids, int waitMs) {
    inPosTransaction(m, waitMs, [&] {
        auto st =
            m.pos().prepare(QStringLiteral("update ITEMS set PRN = 'True' where ID = ? and PRN <> 'BOOK'"));
        for (const db::Value& id : ids) {
            st->bindAll({id});
            st->execute();
            st->reset();
        }
    });
}

// The lines this send sends: on a kitchen-screen till those it numbers now
// (a numbered line has reached the screen, whatever its PRN says), else
// those not sent yet. A held line ("BOOK") never goes.
KitchenSend planSend(Tposmodule& m, const KitchenRules& rules) {
    KitchenSend send;
    try {
        send.all = readKitchenLines(m, Bill(*m.CURRFAC).id());
    } catch (const std::exception& e) {
        send.readFailed = true;
        send.error = what(e);
        return send;
    }
    send.sends.reserve(send.all.size());
    for (const KitchenLine& l : send.all) {
        const bool goes = rules.screen ? l.prn != kBook && l.clc.isZero() &&
                                             (!rules.numberOnlyWithoutDebitLc || l.debitLc.isZero())
                                       : l.unsent();
        send.sends.push_back(goes);
        if (goes) send.ids.push_back(l.id);
    }
    send.filter = sendFilter(send.all, send.sends);
    return send;
}

// The station tickets (or the kitchen-screen numbers) of `send` and its
// lines marked sent. Lines of a station whose ticket failed stay unsent.
// The way's chef tickets carry the lines that reach the kitchen now: a line
// is on them once, at the send that takes it to its station or numbers it,
// however many closings that takes (a line held back by its station's
// printer goes to the chef with its station's ticket).
KitchenStage sendToKitchen(Tposmodule& m, Trepmodule& rep, const KitchenRules& rules, const KitchenSend& send,
                           const Way& way, const CloseOptions& o) {
    KitchenStage k;
    Dataset& lines = *m.items;
    if (send.readFailed) {
        k.problems << kNotSaved.arg(send.error);
        k.pending = true;
        return k;
    }
    const std::vector<KitchenLine>& all = send.all;
    std::vector<db::Value> ids;
    if (rules.screen) {
        ids = send.ids;
        if (rules.ticketsOnScreen && !ids.empty()) {
            // Printed once, with the numbering: a closing run again (its
            // receipt due) finds the lines numbered and prints no second
            // ticket. The kitchen screen has the order through its number:
            // a ticket that does not print is told, but holds no line back.
            KitchenStage tickets;
            printStationTickets(m, rep, send, tickets);
            k.printed = tickets.printed;
            k.problems << tickets.problems;
        }
        if (!ids.empty()) {
            try {
                k.number = numberForScreen(m, ids, rules.sentAt, o.kitchenNumberWaitMs);
            } catch (const std::exception& e) {
                k.problems << kNotNumbered.arg(what(e));
                k.failed << QStringLiteral("kitchen screen");
            }
            // Lines left unnumbered go again, with their chef tickets, at the next send.
            if (k.failed.isEmpty() && way.chefTickets)
                k.problems << printChefTickets(m, rep, way, send.filter);
        }
    } else {
        if (!send.empty()) printStationTickets(m, rep, send, k);
        std::vector<bool> reached(all.size(), false);
        for (size_t i = 0; i < all.size(); ++i) {
            reached[i] = send.sends[i] && !k.failed.contains(all[i].station);
            if (reached[i]) ids.push_back(all[i].id);
        }
        if (!ids.empty() && way.chefTickets)
            k.problems << printChefTickets(m, rep, way, sendFilter(all, reached));
        if (!ids.empty() && rules.markSent) {
            try {
                markSent(m, ids, o.kitchenNumberWaitMs);
            } catch (const std::exception& e) {
                // The kitchen has its tickets: the bill may close, but the
                // cashier must know that its lines still read as unsent.
                k.problems << kNotMarked.arg(what(e));
                k.notMarked = true;
            }
        }
    }
    rep.frxReport1.setPrinterName(rules.receiptPrinter);
    k.pending = !k.failed.isEmpty();
    try {
        lines.refresh();
    } catch (const std::exception& e) {
        qWarning() << "closing, lines:" << e.what();
    }
    return k;
}

// --- the bill ------------------------------------------------------------------------

// The next bill once the current one has gone; what went wrong, if anything.
QStringList nextBill(BillSession& s) {
    const Outcome o = s.nextBill();
    if (o) return {};
    return {kNotSaved.arg(o.text())};
}

CloseResult finish(BillSession& s, CloseResult r, const KitchenStage& k, bool receiptDue) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    r.stationsPrinted = k.printed;
    r.stationsFailed = k.failed;
    r.kitchenNumber = k.number;
    r.problems << k.problems;
    try {
        writeCachedLines(lines);
        if (!hasLines(lines)) {
            // Every line went while the bill was being closed: the bill goes too.
            bill.remove();
            r.problems << nextBill(s);
            return told(r, CloseStatus::NoLines);
        }
    } catch (const std::exception& e) {
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    if (k.pending) {
        // Paid and printed, but the kitchen has not got everything: the bill
        // stays on the screen until its lines are sent.
        r.problems << kKitchenPending.arg(k.failed.join(QStringLiteral(", ")));
        return told(r, CloseStatus::KitchenPending);
    }
    if (receiptDue) {
        // The customer has not had the receipt: the bill stays on the screen
        // until it prints (or the printer is switched off).
        r.problems << kReceiptPending;
        return told(r, CloseStatus::ReceiptPending);
    }
    try {
        Bill closed(bill);
        closed.edit();
        closed.setPrinted(true);
        closed.setState(billstate::kClosed);
        closed.post();
    } catch (const std::exception& e) {
        rollBack(bill);
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    r.problems << nextBill(s);
    return told(r, CloseStatus::Closed);
}

bool kitchenScreen(Tposmodule& m) {
    return m.setting(QStringLiteral("ORDERSCREEN")) == QLatin1String("SCREEN");
}

bool printedBill(Dataset& bill) {
    return Bill(bill).printed();
}

// The member card's account and discount on every line, each line's
// discount capped at its item's MAXDISC. A line that has a discount keeps
// it. With `flat` every line takes the card's discount as it is.
void cardDiscountOnLines(Tposmodule& m, const QString& sid, Money discount, bool flat = false) {
    Dataset& lines = *m.items;
    const Money hundred = Money::fromInt(100);
    lines.first();
    while (!lines.eof()) {
        BillLine line(lines);
        line.edit();
        line.setAccount(sid);
        if (flat || line.discount().isZero()) line.setDiscount(discount);
        const QString item = line.item();
        if (!flat && !line.discount().isZero() && !line.qty().isZero() && !line.price().isZero() &&
            !line.description().isEmpty() && !item.isEmpty()) {
            Dataset& cap = *m.MYSTOCK;
            cap.close();
            cap.setParam(QStringLiteral("myitem"), item);
            cap.open();
            if (!cap.isEmpty() && !cap[QStringLiteral("MAXDISC")].isNull() &&
                line.discount() > cap[QStringLiteral("MAXDISC")].asMoney())
                line.setDiscount(cap[QStringLiteral("MAXDISC")].asMoney());
        }
        // A discount above 100 % would pay the customer for the line.
        if (line.discount() > hundred) line.setDiscount(hundred);
        line.post();
        lines.next();
    }
}

}  // namespace

QString stationFilter(const QString& station) {
    return QStringLiteral("myprn='%1'").arg(station);
}

int receiptCopies(const QString& sid, const QString& prefix) {
    return sid.startsWith(prefix) ? 2 : 1;
}

Money pointsEarned(Money billQty, Money totalPoint, Money pointQty, Money pointAmount) {
    // The whole part of an exact quotient: both values carry the same scale.
    if (!pointQty.isZero()) return Money::fromInt(billQty.raw() / pointQty.raw());
    if (!pointAmount.isZero()) return Money::fromInt(totalPoint.raw() / pointAmount.raw());
    return Money();
}

AccountChoice chooseAccount(Tposmodule& m, QString* error, bool alwaysAsk) {
    Dataset& bill = *m.CURRFAC;
    QString sid;
    try {
        if (!alwaysAsk) {
            const QList<ui::AccountRow> accounts =
                findAccounts(m, m.setting(QStringLiteral("ATTENTION")), {});
            if (accounts.size() == 1) sid = accounts.front().sid;
        }
    } catch (const std::exception& e) {
        if (error) *error = what(e);
        return AccountChoice::Failed;
    }
    if (sid.isEmpty()) {
        ui::Question q;
        q.kind = QStringLiteral("closetable");
        q.caption = QStringLiteral("Close Table Account");
        q.extra.insert(QStringLiteral("sid"), Bill(bill).account());
        q.extra.insert(QStringLiteral("search"), QVariant::fromValue(accountSearch(m)));
        const ui::Answer a = ui::dialogs().ask(q);
        if (!a.accepted || a.text.isEmpty()) return AccountChoice::Cancelled;
        sid = a.text;
    }
    try {
        Bill charged(bill);
        charged.edit();
        charged.setAccount(sid);
        charged.post();
    } catch (const std::exception& e) {
        rollBack(bill);
        if (error) *error = what(e);
        return AccountChoice::Failed;
    }
    return AccountChoice::Charged;
}

QString awardPoints(Tposmodule& m) {
    Dataset& bills = *m.CURRFAC;
    Bill bill(bills);
    try {
        const int64_t contact = bill.contact();
        if (contact == 0 || bill.total().isZero()) return QString();
        const Money points =
            pointsEarned(bill.pointsQty(), bill.pointsTotal(), m.settingMoney(QStringLiteral("POINTQTY")),
                         m.settingMoney(QStringLiteral("POINTAMOUNT")));
        db::Connection& backOffice = m.server();
        // The movement's ID is taken first and kept on the bill, so that a
        // closing run again writes the same movement instead of a second one.
        int64_t id = bill.pointsMovement();
        if (id == 0) {
            id = backOffice.scalar(QStringLiteral("select gen_id(GENALL, 1) from rdb$database")).toInt();
            bill.edit();
            bill.setPointsMovement(id);
            bill.post();
        }
        // The movement updates the customer's balance: while another till
        // records points for the same customer, this one waits its turn.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                backOffice.exec(
                    QStringLiteral(
                        "update or insert into CONTACTDET (ID, MID, POINTIN, POINTOUT, DDATE, DTIME, "
                        "TOTAL, CURRFAC) values (?, ?, ?, ?, ?, ?, ?, ?) matching (ID)"),
                    {db::Value(id), db::Value(contact), db::Value(points), db::Value(Money()),
                     db::Value(m.today()), db::Value(QTime::currentTime()), db::Value(bill.pointsTotal()),
                     bill.id()});
                break;
            } catch (const db::Error& e) {
                if (!e.isLockConflict() || waited.elapsed() >= kPointsWaitMs) throw;
            }
            QThread::msleep(20);
        }
    } catch (const std::exception& e) {
        rollBack(bills);
        return what(e);
    }
    return QString();
}

namespace {

// What a closing does before its receipt: the account, the card, the
// points. It gives a status to stop with, or nothing to go on.
using BeforeReceipt = std::function<std::optional<CloseStatus>(CloseResult&)>;

// The closing both ways share: the line being edited saved, the bill's
// totals checked against its lines, and for a bill not yet printed the
// way's own steps, the receipt and the bill marked printed; then the
// kitchen (with the chef tickets when asked) and the bill closed.
CloseResult closeBill(BillSession& s, Trepmodule& rep, const CloseOptions& o, KitchenRules rules,
                      const BeforeReceipt& beforeReceipt, const Way& way) {
    Tposmodule& m = s.m;
    CloseResult r;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    postPendingLine(lines);
    if (!bill.isActive() || !hasLines(lines)) {
        r.status = CloseStatus::NoLines;
        return r;
    }
    rules.screen = way.kitchenScreen && kitchenScreen(m);
    rules.sentAt = QTime::currentTime();
    try {
        writeCachedLines(lines);
    } catch (const std::exception& e) {
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    // Only this till closes the bill, and only once: points and tickets
    // follow a successful claim.
    if (const Outcome claimed = s.claimForClose(); !claimed) {
        r.problems << claimed.text();
        return told(r, CloseStatus::Failed);
    }
    // A bill closes only with the totals of its lines.
    if (!s.sumBill().ok) {
        r.problems << kTotalsWrong;
        return told(r, CloseStatus::Failed);
    }
    bool receiptDue = false;
    const bool firstClose = !printedBill(bill);
    if (firstClose) {
        if (const std::optional<CloseStatus> stop = beforeReceipt(r)) {
            if (*stop == CloseStatus::Cancelled) {
                r.status = *stop;
                return r;
            }
            return told(r, *stop);
        }
    }
    // The lines go as they stand once the way's own steps are done.
    const KitchenSend send = planSend(m, rules);
    // A receipt that never printed needs no right to be printed again.
    if (firstClose || Bill(bill).receiptDue()) {
        const ReceiptStage receipt = printReceiptOffered(m, rep, way, o);
        r.problems << receipt.problems;
        r.receiptPrinted = receipt.printed;
        if (receipt.stop) return told(r, CloseStatus::Failed);
        receiptDue = receipt.failed;
        rules.receiptPrinter = receiptPrinterOf(rep);
        if (firstClose || !receiptDue) {
            try {
                markPrinted(bill, receiptDue);
            } catch (const std::exception& e) {
                rollBack(bill);
                r.problems << kNotSaved.arg(what(e));
                return told(r, CloseStatus::Failed);
            }
        }
    }
    if (rules.receiptPrinter.isEmpty()) rules.receiptPrinter = receiptPrinterOf(rep);
    return finish(s, r, sendToKitchen(m, rep, rules, send, way, o), receiptDue);
}

}  // namespace

CloseResult cashAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& o) {
    Tposmodule& m = s.m;
    return closeBill(
        s, rep, o, KitchenRules{},
        [&](CloseResult& r) -> std::optional<CloseStatus> {
            QString error;
            switch (chooseAccount(m, &error)) {
                case AccountChoice::Charged:
                    break;
                case AccountChoice::Cancelled:
                    return CloseStatus::Cancelled;
                case AccountChoice::Failed:
                    r.problems << kNotCharged.arg(error);
                    return CloseStatus::Failed;
            }
            const QString points = awardPoints(m);
            if (!points.isEmpty()) r.problems << kPointsNotRecorded.arg(points);
            return std::nullopt;
        },
        Way{});
}

namespace {

// The member card asked for; the bill and every line take its account and
// discount (`flat`: every line the card's discount as it is), and the
// totals follow. A status to stop with, or nothing to go on.
// The member card the cashier gives; nothing when cancelled.
struct CardAnswer {
    QString sid, name;
    Money discount;
};
std::optional<CardAnswer> askCard(Tposmodule& m) {
    ui::Question card;
    card.kind = QStringLiteral("barcode");
    card.caption = QStringLiteral("Enter Card");
    card.extra.insert(QStringLiteral("lookUp"), QVariant::fromValue(cardLookUp(m)));
    const ui::Answer a = ui::dialogs().ask(card);
    if (!a.accepted) return std::nullopt;
    // The account the card entry found; a member card's number is not an
    // account.
    CardAnswer c;
    c.sid = a.extra.value(QStringLiteral("SID")).toString();
    if (c.sid.isEmpty()) c.sid = a.text;
    c.discount = Money::parseOr(a.extra.value(QStringLiteral("DISCOUNT")).toString());
    c.name = a.extra.value(QStringLiteral("SNAME")).toString();
    return c;
}

// The bill and its lines on the card's account and discount.
void applyCard(Tposmodule& m, const CardAnswer& c, bool flat) {
    Bill charged(*m.CURRFAC);
    charged.edit();
    charged.setAccount(c.sid);
    charged.setCardDiscount(c.discount);
    charged.setName(c.name);
    charged.post();
    cardDiscountOnLines(m, c.sid, c.discount, flat);
}

std::optional<CloseStatus> chargeCard(BillSession& s, CloseResult& r, bool flat) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    const std::optional<CardAnswer> card = askCard(m);
    if (!card) return CloseStatus::Cancelled;
    try {
        applyCard(m, *card, flat);
    } catch (const std::exception& e) {
        rollBack(lines);
        rollBack(bill);
        r.problems << kNotSaved.arg(what(e));
        return CloseStatus::Failed;
    }
    if (!s.sumBill().ok) {
        r.problems << kTotalsWrong;
        return CloseStatus::Failed;
    }
    return std::nullopt;
}

Way noChefTickets() {
    Way w;
    w.chefTickets = false;
    return w;
}

// The multi-price screen prints its receipt on the template's own printer
// (both ways: a card receipt on the system's default printer would leave
// the counter), sends every station its ticket, and has no chef tickets.
Way multiPriceWay() {
    Way w;
    w.chefTickets = false;
    w.templatePrinterFirst = true;
    w.copiesPrefix = QStringLiteral("4");
    w.kitchenScreen = false;
    return w;
}

}  // namespace

CloseResult creditCardAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& o) {
    Dataset& lines = *s.m.items;
    KitchenRules rules;
    rules.numberOnlyWithoutDebitLc = true;
    rules.ticketsOnScreen = true;
    return closeBill(
        s, rep, o, rules,
        [&](CloseResult& r) -> std::optional<CloseStatus> {
            if (const auto stop = chargeCard(s, r, false)) return stop;
            if (o.beforeTender) o.beforeTender();
            ui::Question tender;
            tender.kind = QStringLiteral("helpdesk");
            tender.caption = QStringLiteral("Help Desk");
            if (!ui::dialogs().ask(tender).accepted) return CloseStatus::Cancelled;
            try {
                writeCachedLines(lines);
            } catch (const std::exception& e) {
                r.problems << kNotSaved.arg(what(e));
                return CloseStatus::Failed;
            }
            return std::nullopt;
        },
        noChefTickets());
}

CloseResult multiPriceCashAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& o) {
    return closeBill(
        s, rep, o, KitchenRules{},
        [&](CloseResult& r) -> std::optional<CloseStatus> {
            QString error;
            switch (chooseAccount(s.m, &error, true)) {
                case AccountChoice::Charged:
                    return std::nullopt;
                case AccountChoice::Cancelled:
                    return CloseStatus::Cancelled;
                case AccountChoice::Failed:
                    break;
            }
            r.problems << kNotCharged.arg(error);
            return CloseStatus::Failed;
        },
        multiPriceWay());
}

CloseResult multiPriceCardAndPrint(BillSession& s, Trepmodule& rep, const CloseOptions& o) {
    return closeBill(
        s, rep, o, KitchenRules{}, [&](CloseResult& r) { return chargeCard(s, r, true); }, multiPriceWay());
}

// ---------------------------------------------------------------------------
// The table bill

namespace {

const QString kBillNotPrinted = QStringLiteral("The bill was not printed.");
const QString kPrintFirst = QStringLiteral("Print the bill before closing the table.");

Way tableWay() {
    Way w;
    w.tableChefTickets = true;
    return w;
}

}  // namespace

CloseResult sendTableOrder(BillSession& s, Trepmodule& rep, const CloseOptions& o) {
    Tposmodule& m = s.m;
    CloseResult r;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    postPendingLine(lines);
    if (!Bill(bill).exists() || bill.isEmpty()) {
        r.status = CloseStatus::NoLines;
        return r;
    }
    KitchenRules rules;
    rules.screen = kitchenScreen(m);
    rules.sentAt = QTime::currentTime();
    // The totals show their own failure; the order still goes.
    s.sumBill(TotalsOptions::tableBill());
    try {
        rules.markSent = bill[QStringLiteral("LASTTIME")].isNull();
        writeCachedLines(lines);
    } catch (const std::exception& e) {
        // Nothing is sent that the database does not hold.
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    if (!hasLines(lines)) {
        r.status = CloseStatus::NoLines;
        return r;
    }
    rules.receiptPrinter = rep.frxReport1.printerName();
    const KitchenStage k = sendToKitchen(m, rep, rules, planSend(m, rules), tableWay(), o);
    r.stationsPrinted = k.printed;
    r.stationsFailed = k.failed;
    r.kitchenNumber = k.number;
    r.problems << k.problems;
    if (k.pending) {
        r.problems << QStringLiteral("Not sent to the kitchen: %1. Send the order again.")
                          .arg(k.failed.join(QStringLiteral(", ")));
        return told(r, CloseStatus::KitchenPending);
    }
    // The kitchen has its tickets, but the lines still read as unsent: the
    // order is not reported as sent.
    if (k.notMarked) return told(r, CloseStatus::KitchenPending);
    return told(r, CloseStatus::Sent);
}

Outcome printTableBill(BillSession& s, Trepmodule& rep) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    if (!Bill(bill).exists() || bill.isEmpty()) return Outcome::refused(QString());
    if (Bill(bill).printed() && m.setting(QStringLiteral("CCD")) == QLatin1String("7"))
        return Outcome::refused(kNoPrivilegesTable);
    postPendingLine(lines);
    s.sumBill(TotalsOptions::tableBill());
    Outcome o = attempt(QStringLiteral("The lines could not be saved."), [&] { writeCachedLines(lines); });
    if (!o) return o;
    report::PrintRequest request(kReceiptTemplate);
    const QString printer = m.setting(QStringLiteral("PINVOICE")).trimmed();
    if (!printer.isEmpty()) request.printer = printer;
    request.whenFileExists();
    report::PrintOutcome out;
    try {
        out = rep.frxReport1.printTemplate(request);
    } catch (const std::exception& e) {
        return Outcome::failed(kBillNotPrinted, e);
    }
    if (!out.printed())
        return Outcome::failed(kBillNotPrinted, out.reason.isEmpty() ? out.result.error : out.reason);
    o = attempt(kNotSaved.arg(QString()).trimmed(), [&] {
        try {
            markPrinted(bill, false);
        } catch (...) {
            rollBack(bill);
            throw;
        }
    });
    return o;
}

namespace {

// What both closings of a table check and do first: the user's right, a
// printed bill, the lines written, the bill claimed. A status to stop with,
// or nothing to go on.
std::optional<CloseStatus> beforeTableClose(BillSession& s, CloseResult& r, bool printedOnly) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    // A user who may not close tables: nothing happens.
    try {
        if (m.touser->isActive() && (*m.touser)[QStringLiteral("CLOSETABLE")].asString() == kFalse)
            return CloseStatus::Cancelled;
    } catch (const std::exception& e) {
        r.problems << kNotSaved.arg(what(e));
        return CloseStatus::Failed;
    }
    if (!Bill(bill).exists() || bill.isEmpty()) return CloseStatus::NoLines;
    if (printedOnly && !Bill(bill).printed()) {
        r.problems << kPrintFirst;
        return CloseStatus::Cancelled;
    }
    postPendingLine(lines);
    try {
        // Lines entered by code after the print are kept too.
        writeCachedLines(lines);
    } catch (const std::exception& e) {
        r.problems << kNotSaved.arg(what(e));
        return CloseStatus::Failed;
    }
    if (const Outcome claimed = s.claimForClose(); !claimed) {
        r.problems << claimed.text();
        return CloseStatus::Failed;
    }
    return std::nullopt;
}

// The table's bill closed by the current user; its lines written.
void closeTableRow(Tposmodule& m) {
    Dataset& bill = *m.CURRFAC;
    // The lines first: the closed bill leaves the open tables, and its
    // lines with it.
    writeCachedLines(*m.items);
    Bill closed(bill);
    closed.edit();
    closed.setUser(m.stampedUserName());
    closed.setState(billstate::kClosed);
    closed.post();
}

CloseResult closeTable(Tposmodule& m, CloseResult r) {
    try {
        closeTableRow(m);
    } catch (const std::exception& e) {
        rollBack(*m.CURRFAC);
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    return told(r, CloseStatus::Closed);
}

// Charges the table's bill and closes it in one transaction: `charge`
// writes the account onto the bill and its lines. On any failure nothing
// of it stays: the database is rolled back and the screen shows the bill
// and its lines as they were.
CloseResult chargeAndClose(BillSession& s, CloseResult r, const std::function<void()>& charge) {
    Tposmodule& m = s.m;
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    try {
        db::inTransaction(m.pos(), s.waitingWrite(), [&] {
            charge();
            closeTableRow(m);
        });
    } catch (const std::exception& e) {
        rollBack(lines);
        rollBack(bill);
        try {
            if (lines.cachedUpdates()) lines.cancelUpdates();
            bill.refresh();
            lines.refresh();
        } catch (const std::exception& again) {
            qWarning() << "table close: the bill could not be read again:" << again.what();
        }
        r.problems << kNotSaved.arg(what(e));
        return told(r, CloseStatus::Failed);
    }
    return told(r, CloseStatus::Closed);
}

}  // namespace

CloseResult closeTableOnAccount(BillSession& s) {
    Tposmodule& m = s.m;
    CloseResult r;
    if (const auto stop = beforeTableClose(s, r, true)) {
        if (r.problems.isEmpty()) {
            r.status = *stop;
            return r;
        }
        return told(r, *stop);
    }
    QString error;
    switch (chooseAccount(m, &error, true)) {
        case AccountChoice::Charged:
            break;
        case AccountChoice::Cancelled:
            r.status = CloseStatus::Cancelled;
            return r;
        case AccountChoice::Failed:
            r.problems << kNotCharged.arg(error);
            return told(r, CloseStatus::Failed);
    }
    return closeTable(m, r);
}

CloseResult closeTableOnCard(BillSession& s) {
    Tposmodule& m = s.m;
    CloseResult r;
    if (const auto stop = beforeTableClose(s, r, false)) {
        if (r.problems.isEmpty()) {
            r.status = *stop;
            return r;
        }
        return told(r, *stop);
    }
    const std::optional<CardAnswer> card = askCard(m);
    if (!card) {
        r.status = CloseStatus::Cancelled;
        return r;
    }
    // Every line takes the card's discount; the totals follow.
    return chargeAndClose(s, r, [&] {
        applyCard(m, *card, true);
        if (!s.sumBill(TotalsOptions::tableBill()).ok) throw std::runtime_error(kTotalsWrong.toStdString());
    });
}

CloseResult closeTableToRoom(BillSession& s, const RoomCharger& chargeRoom) {
    Tposmodule& m = s.m;
    CloseResult r;
    if (const auto stop = beforeTableClose(s, r, false)) {
        if (r.problems.isEmpty()) {
            r.status = *stop;
            return r;
        }
        return told(r, *stop);
    }
    const std::optional<QString> guest = chargeRoom();
    if (!guest) {
        r.status = CloseStatus::Cancelled;
        return r;
    }
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    return chargeAndClose(s, r, [&] {
        Bill charged(bill);
        charged.edit();
        charged.setAccount(kRoomAccount);
        charged.setName(*guest);
        charged.post();
        lines.first();
        while (!lines.eof()) {
            BillLine line(lines);
            line.edit();
            line.setAccount(kRoomAccount);
            line.post();
            lines.next();
        }
    });
}

CloseResult cashAndPrint(Tposmodule& m, Trepmodule& rep, const CloseOptions& o) {
    BillSession s(m, BillKind::TakeAway);
    return cashAndPrint(s, rep, o);
}

CloseResult creditCardAndPrint(Tposmodule& m, Trepmodule& rep, const CloseOptions& o) {
    BillSession s(m, BillKind::TakeAway);
    return creditCardAndPrint(s, rep, o);
}

}  // namespace sale
