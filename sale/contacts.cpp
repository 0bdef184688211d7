/*
 * Reads and writes contacts through ContactBook, which uses the local "CONTACTLIST.db" or the
 * server connection by its store and maps rows to Contact by column name. Cashing points out
 * writes a CONTACTDET movement first, then raises every bill line's discount by the points' share
 * of the bill, then has chargeExactly and takeRest put the rounding rest on the line that charges
 * most. When a step throws, the discounts are set back and the movement deleted. The opening
 * telephone, refreshing the local copy by a batch move and the purchase history complete the
 * customer window's work.
 */
#include "sale/contacts.h"

#include <QDebug>
#include <vector>

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/linearith.h"
#include "data/p_posmodule.h"
#include "platform/report/datasource.h"
#include "sale/bill.h"
#include "sale/tablesession.h"
#include "sale/touchtotals.h"
#include "ui/p_repmodule.h"

namespace sale {

using db::Value;

namespace {

const Money kHundred = Money::fromInt(100);

// Columns are found by name, so a column the query lacks reads as an empty text.
QString text(const db::Result& r, const db::Row& row, const char* column) {
    const int i = r.indexOf(QString::fromLatin1(column));
    return i < 0 ? QString() : row[size_t(i)].toString();
}

// A missing column and a null value both read as a zero Money.
Money money(const db::Result& r, const db::Row& row, const char* column) {
    const int i = r.indexOf(QString::fromLatin1(column));
    return i < 0 || row[size_t(i)].isNull() ? Money() : row[size_t(i)].toMoney();
}

// The key is ROWKEY (the rowid selectAll adds) in the local copy and ID on the back office; an
// absent or null ID reads as 0.
Contact contactOf(const db::Result& r, const db::Row& row, bool local) {
    Contact c;
    const int id = r.indexOf(QStringLiteral("ID"));
    c.id = id < 0 || row[size_t(id)].isNull() ? 0 : row[size_t(id)].toInt();
    const int key = r.indexOf(local ? QStringLiteral("ROWKEY") : QStringLiteral("ID"));
    c.key = key < 0 ? Value() : row[size_t(key)];
    c.name = text(r, row, "NAME");
    c.company = text(r, row, "COMPANY");
    c.jobDescr = text(r, row, "JOBDESCR");
    c.phone = text(r, row, "WPHONE");
    c.homePhone = text(r, row, "HPHONE");
    c.cell = text(r, row, "CELL");
    c.address1 = text(r, row, "ADDRESS1");
    c.address2 = text(r, row, "ADDRESS2");
    c.fax = text(r, row, "FAX");
    c.email = text(r, row, "EMAIL");
    c.poBox = text(r, row, "POBOX");
    c.note = text(r, row, "NOTE");
    c.card = text(r, row, "CRADNO");
    c.fullAddress = text(r, row, "FADDRESS");
    c.attention = text(r, row, "ATTENTION");
    c.pointIn = money(r, row, "POINTIN");
    c.pointOut = money(r, row, "POINTOUT");
    c.balanceColumn = money(r, row, "BALANCE");
    c.total = money(r, row, "TOTAL");
    return c;
}

// A text longer than its column is refused before anything is written.
std::optional<QString> tooLong(const ContactEntry& e) {
    // Checked in this order; the first text over its width is reported, so a 21-character
    // telephone gives "The telephone may hold at most 20 characters."
    struct Limit {
        const QString& value;
        int width;
        const char* what;
    };
    const Limit limits[] = {{e.phone, 20, "telephone"},
                            {e.name, 50, "name"},
                            {e.address, 70, "address"},
                            {e.card, 20, "card number"}};
    for (const Limit& l : limits)
        if (l.value.size() > l.width)
            return QStringLiteral("The %1 may hold at most %2 characters.")
                .arg(QLatin1String(l.what))
                .arg(l.width);
    return std::nullopt;
}

}  // namespace

QString Contact::address(bool fullFirst) const {
    if (fullFirst) return fullAddress.isEmpty() ? address1 : fullAddress;
    // Only this branch trims: an ADDRESS1 of spaces falls back to FADDRESS, while with fullFirst
    // only a truly empty FADDRESS falls back.
    return address1.trimmed().isEmpty() ? fullAddress : address1;
}

db::Connection& ContactBook::connection() {
    if (store_ == ContactStore::Local) return m_.local(QStringLiteral("CONTACTLIST.db"));
    return m_.server();
}

QString ContactBook::selectAll() const {
    // The local copy's rows may have no ID yet: they are written back by
    // the row's own key.
    return store_ == ContactStore::Local ? QStringLiteral("select rowid as ROWKEY, * from CONTACTLIST ")
                                         : QStringLiteral("select * from CONTACTLIST ");
}

// Only the first row is used; when several contacts match, it is whichever the database returns
// first.
std::optional<Contact> ContactBook::first(const QString& where, const QList<Value>& params) {
    const db::Result r = connection().query(selectAll() + where, params);
    if (r.rows.empty()) return std::nullopt;
    return contactOf(r, r.rows.front(), store_ == ContactStore::Local);
}

std::optional<Contact> ContactBook::find(const QString& phone, const QString& card) {
    if (store_ == ContactStore::Local)
        return first(QStringLiteral("where WPHONE = ? or CRADNO = ?"), {phone, card});
    // The back office also narrows to the settings' ATTENTION group or contacts without one.
    return first(QStringLiteral("where (WPHONE = ? or CRADNO = ?) and (ATTENTION = ? or ATTENTION is null or "
                                "ATTENTION = '')"),
                 {phone, card, m_.setting(QStringLiteral("ATTENTION"))});
}

std::optional<Contact> ContactBook::findByCard(const QString& card) {
    return first(QStringLiteral("where CRADNO = ?"), {card});
}

std::optional<Contact> ContactBook::findById(int64_t id) {
    return first(QStringLiteral("where ID = ?"), {Value(id)});
}

QList<Contact> ContactBook::byName() {
    const db::Result r = connection().query(selectAll() + QStringLiteral("order by NAME"));
    QList<Contact> out;
    for (const db::Row& row : r.rows) out << contactOf(r, row, store_ == ContactStore::Local);
    return out;
}

ContactBook::Saved ContactBook::save(const ContactEntry& typed, const std::optional<Contact>& current) {
    Saved s;
    // "123" is refused with an empty message; "1234" goes on.
    if (typed.phone.size() <= kShortestPhone) {
        s.outcome = Outcome::refused(QString());
        return s;
    }
    ContactEntry e = typed;
    // A blank card becomes ":" and the telephone, ":5551234" for "5551234", and the length check
    // below sees that card.
    if (e.card.trimmed().isEmpty()) e.card = QStringLiteral(":") + e.phone;
    s.card = e.card;
    if (const auto why = tooLong(e)) {
        s.outcome = Outcome::refused(*why);
        return s;
    }
    s.outcome = attempt(kNoConnectionToContact, [&] {
        db::Connection& c = connection();
        const bool local = store_ == ContactStore::Local;
        // An update needs a known key; the telephone is not rewritten, and the typed address goes
        // into both FADDRESS and ADDRESS1.
        if (current && !current->key.isNull()) {
            c.exec(QStringLiteral(
                       "update CONTACTLIST set NAME = ?, FADDRESS = ?, ADDRESS1 = ?, CRADNO = ? where ") +
                       (local ? QStringLiteral("rowid = ?") : QStringLiteral("ID = ?")),
                   {e.name, e.address, e.address, e.card, current->key});
        } else if (local) {
            c.exec(QStringLiteral("insert into CONTACTLIST (WPHONE, NAME, FADDRESS, ADDRESS1, CRADNO, FAX) "
                                  "values (?, ?, ?, ?, ?, 'POS')"),
                   {e.phone, e.name, e.address, e.address, e.card});
        } else {
            c.exec(QStringLiteral("insert into CONTACTLIST (WPHONE, NAME, FADDRESS, ADDRESS1, CRADNO) "
                                  "values (?, ?, ?, ?, ?)"),
                   {e.phone, e.name, e.address, e.address, e.card});
        }
        // Read back by telephone and card so the contact carries the ID the database gave it; the
        // throw below makes a failed read-back fail the save.
        s.contact = find(e.phone, e.card);
        if (!s.contact) throw db::Error(QStringLiteral("the saved contact could not be read back"));
    });
    return s;
}

QString openingPhone(Tposmodule& m, ContactBook& book) {
    QString phone;
    try {
        // A failure reading the bill's contact is only logged; the telephone then comes from MYTEL
        // alone or stays empty.
        const Bill bill(*m.CURRFAC);
        if (bill.exists() && bill.contact() != 0) {
            if (const auto c = book.findById(bill.contact())) phone = c->phone;
        }
    } catch (const std::exception& e) {
        qWarning() << "customer window, the bill's contact:" << e.what();
    }
    // The last caller wins over the contact already on the bill.
    Dataset& tel = *m.MYTEL;
    if (tel.isActive() && !tel.isEmpty()) {
        if (const Field* f = tel.findField(QStringLiteral("TEL"))) phone = f->asString().trimmed();
    }
    return phone;
}

int64_t writeMovement(db::Connection& backOffice, const Movement& mv) {
    // The ID comes from the GENALL generator before the insert, so the caller can delete this
    // exact row (as cashOutPoints does on failure).
    const int64_t id =
        backOffice.scalar(QStringLiteral("select gen_id(GENALL, 1) from rdb$database")).toInt();
    backOffice.exec(QStringLiteral("insert into CONTACTDET (ID, MID, POINTIN, POINTOUT, DDATE, DTIME, TOTAL, "
                                   "CURRFAC) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {Value(id), Value(mv.contact), Value(mv.pointIn), Value(mv.pointOut), Value(mv.day),
                     Value(mv.time), Value(mv.total), Value(mv.bill)});
    return id;
}

Money discountAfterCashOut(Money discount, Money percent) {
    // The percent comes off what the line still charges: a discount of 10 and a percent of 20 give
    // 10 + 20 × 90 / 100 = 28.
    return discount + percent * (kHundred - discount) / kHundred;
}

Money chargedBy(const ChargedLine& l, bool vatIncluded) {
    return vatIncluded ? l.total : l.total + l.vatAmount;
}

std::optional<RestTaken> takeRest(const std::vector<ChargedLine>& lines, Money rest, bool vatIncluded) {
    if (rest.isZero()) return std::nullopt;
    std::optional<size_t> most;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line whose charge would fall below zero with the rest is passed over.
        if (chargedBy(lines[i], vatIncluded) + rest < Money()) continue;
        // Strictly greater, so of lines charging the same the first one read takes the rest.
        if (!most || chargedBy(lines[i], vatIncluded) > chargedBy(lines[*most], vatIncluded)) most = i;
    }
    if (!most) return std::nullopt;
    const ChargedLine& l = lines[*most];
    const Money charged = chargedBy(l, vatIncluded) + rest;
    RestTaken r;
    r.line = *most;
    if (vatIncluded) {
        // The VAT inside the total, as the line arithmetic works it out.
        r.total = charged;
        r.vatAmount = l.vat == -kHundred ? Money() : lineVat(charged, l.vat, true);
    } else if (l.vat.isZero() || l.vat == -kHundred) {
        r.total = charged;
        r.vatAmount = lineVat(charged, l.vat, false);
    } else {
        // VAT on top: the total to the cent, and its VAT what is left, so
        // that both add up to exactly what is charged.
        r.total = (charged * kHundred / (kHundred + l.vat)).rounded(2);
        r.vatAmount = charged - r.total;
    }
    // The discount that gives this total from the line's price, as near as
    // four decimals of a percent come.
    r.discount = l.total.isZero() ? l.discount : kHundred - (kHundred - l.discount) * r.total / l.total;
    return r;
}

bool chargeExactly(Tposmodule& m, Money wanted, std::optional<int> only) {
    // With ROUNDING above 0 nothing is read and nothing changes.
    if (lineSettings(m).rounding > 0) return false;
    Dataset& lines = *m.items;
    const bool vatIncluded = sale::vatIncluded(m);
    lines.checkBrowseMode();
    std::vector<ChargedLine> read;
    std::vector<int> rows;
    Money charged;
    const int count = lines.recordCount();
    // Rows count from 1; `rows` maps each read line back to its row, since with `only` just one
    // row is read.
    for (int row = 1; row <= count; ++row) {
        if (only && row != *only) continue;
        lines.setRecNo(row);
        const BillLine line(lines);
        read.push_back({line.total(), line.vatAmount(), line.vat(), line.discount()});
        rows.push_back(row);
        charged += chargedBy(read.back(), vatIncluded);
    }
    // Wanted 23,000 against 23,000.01 charged gives a rest of −0.01.
    const auto rest = takeRest(read, wanted.rounded(2) - charged, vatIncluded);
    if (!rest) return false;
    lines.setRecNo(rows[rest->line]);
    BillLine line(lines);
    line.edit();
    line.setDiscount(rest->discount);
    line.setTotal(rest->total);
    line.setVatAmount(rest->vatAmount);
    line.post();
    return true;
}

namespace {

// The ticket of a redemption, showing the contact as read before it.
void printPointOut(Tposmodule& m, const Contact& c, Trepmodule* given) {
    std::unique_ptr<Trepmodule> own;
    // The reports module given wins, then the global repmodule, else one is built here and
    // destroyed on return.
    Trepmodule* reports = given ? given : repmodule;
    if (!reports) {
        own = std::make_unique<Trepmodule>(m);
        reports = own.get();
    }
    report::Report& r = reports->frxReport1;
    // Without the template nothing is registered and nothing prints.
    if (r.locate(kPointOutTemplate).isEmpty()) return;
    report::MemoryDataSet data({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("COMPANY"),
                                QStringLiteral("JOBDESCR"), QStringLiteral("WPHONE"),
                                QStringLiteral("HPHONE"), QStringLiteral("CELL"), QStringLiteral("ADDRESS1"),
                                QStringLiteral("ADDRESS2"), QStringLiteral("FAX"), QStringLiteral("EMAIL"),
                                QStringLiteral("POBOX"), QStringLiteral("NOTE"), QStringLiteral("CRADNO"),
                                QStringLiteral("POINTIN"), QStringLiteral("POINTOUT"),
                                QStringLiteral("BALANCE"), QStringLiteral("TOTAL"), QStringLiteral("BAL")});
    // Money's raw value is handed to the report's number unchanged.
    auto num = [](Money v) { return report::Value(report::Number::fromRaw(v.raw())); };
    data.addRow({report::Value::integer(c.id), c.name, c.company, c.jobDescr, c.phone, c.homePhone, c.cell,
                 c.address1, c.address2, c.fax, c.email, c.poBox, c.note, c.card, num(c.pointIn),
                 num(c.pointOut), num(c.balanceColumn), num(c.total), num(c.balance())});
    // Points and balance print with format "0", without decimals.
    for (const char* f : {"POINTIN", "POINTOUT", "BAL"})
        data.setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0"));
    reports->registerDataset(QStringLiteral("frxcontactlist"), &data);
    const QString before = r.printerName();
    // PINVOICE overrides the printer only when set; the previous printer is restored after
    // printing.
    const QString printer = m.setting(QStringLiteral("PINVOICE")).trimmed();
    if (!printer.isEmpty()) r.setPrinterName(printer);
    // A print failure is logged, never raised, so the printer is restored and the dataset
    // unregistered either way.
    try {
        const report::PrintOutcome out = r.printTemplate(report::PrintRequest(kPointOutTemplate));
        if (!out.printed()) qWarning() << "point-out ticket:" << out.reason << out.result.error;
    } catch (const std::exception& e) {
        qWarning() << "point-out ticket:" << e.what();
    }
    r.setPrinterName(before);
    reports->unregisterDataset(QStringLiteral("frxcontactlist"));
}

}  // namespace

Outcome cashOutPoints(Tposmodule& m, const Contact& c, const QString& typed, bool discountLines,
                      Trepmodule* reports) {
    bool isNumber = false;
    // " 12 " is read as 12; "1.5" and "" are not whole numbers and are refused.
    const int points = typed.trimmed().toInt(&isNumber);
    if (!isNumber) return Outcome::refused(QStringLiteral("Type a whole number of points."));
    // Zero points pass: no percent is worked out, a movement of 0 is written and the ticket
    // printed.
    if (points < 0) return Outcome::refused(QString());
    const Money n = Money::fromInt(points);
    if (n > c.balance()) return Outcome::refused(kPointOverBalance);

    Dataset& bills = *m.CURRFAC;
    Dataset& lines = *m.items;
    Money percent;
    if (discountLines && points > 0) {
        const Bill bill(bills);
        const Money total = bill.total();
        if (total <= Money()) return Outcome::refused(kOutPointOverTotal);
        const Outcome worked = attempt(QStringLiteral("The points could not be cashed."), [&] {
            // POINTOUTAMOUNT is the money one point is worth: 100 points at 0.5 on a bill of 200
            // give 50, a percent of 25.
            const Money money = m.settingMoney(QStringLiteral("POINTOUTAMOUNT")) * n;
            percent = money * kHundred / total;
        });
        if (!worked) return worked;
        if (percent > kHundred) return Outcome::refused(kOutPointOverTotal);
    }

    // The movement first: a discount given without its points spent would be
    // a gift.
    int64_t movement = 0;
    {
        Movement mv;
        mv.contact = c.id;
        mv.pointOut = n;
        mv.day = m.today();
        mv.time = QTime::currentTime();
        const Outcome written =
            attempt(QStringLiteral("The points could not be cashed; the bill is unchanged."),
                    [&] { movement = writeMovement(m.server(), mv); });
        if (!written) return written;
    }

    if (discountLines && !percent.isZero()) {
        // Each row whose discount was posted, with its old discount, so a failure can set exactly
        // those back.
        std::vector<std::pair<int, Money>> changed;  // row, discount before
        const bool vatIncluded = sale::vatIncluded(m);
        const Outcome applied =
            attempt(QStringLiteral("The points could not be cashed; the bill is unchanged."), [&] {
                lines.checkBrowseMode();
                const int count = lines.recordCount();
                Money chargedBefore;
                for (int row = 1; row <= count; ++row) {
                    lines.setRecNo(row);
                    BillLine line(lines);
                    const Money before = line.discount();
                    // The charge is summed before the line's discount changes, giving the bill as
                    // it stood.
                    chargedBefore =
                        chargedBefore +
                        chargedBy({line.total(), line.vatAmount(), line.vat(), before}, vatIncluded);
                    line.edit();
                    line.setDiscount(discountAfterCashOut(before, percent));
                    line.post();
                    changed.emplace_back(row, before);
                }
                // The bill comes down by the points' money exactly: the
                // rounding rest of the percentage goes onto one line.
                const Money money = m.settingMoney(QStringLiteral("POINTOUTAMOUNT")) * n;
                // The target is the old charge less the points' money, so the bill drops by that
                // amount to the cent.
                chargeExactly(m, chargedBefore - money);
            });
        if (!applied) {
            // Cancels the edit left open on the line that threw before the posted lines are
            // restored.
            rollBack(lines);
            for (const auto& [row, before] : changed) {
                try {
                    lines.setRecNo(row);
                    BillLine line(lines);
                    line.edit();
                    line.setDiscount(before);
                    line.post();
                } catch (const std::exception& e) {
                    rollBack(lines);
                    qWarning() << "cash out, restoring a line's discount:" << e.what();
                }
            }
            try {
                // The movement is deleted by the ID writeMovement returned; a failure here is only
                // logged.
                m.server().exec(QStringLiteral("delete from CONTACTDET where ID = ?"), {Value(movement)});
            } catch (const std::exception& e) {
                qWarning() << "cash out, taking back the movement" << movement << ":" << e.what();
            }
            // Both the failed and the finished path call RzDBGrid1Exit once the lines are settled.
            RzDBGrid1Exit(m);
            return applied;
        }
        RzDBGrid1Exit(m);
    }
    printPointOut(m, c, reports);
    return Outcome::done();
}

Outcome refreshLocalContacts(Tposmodule& m) {
    return attempt(QStringLiteral("The contacts could not be copied from the back office."), [&] {
        // The local table is closed while the batch move replaces its rows and reopened after.
        m.tocontact->close();
        batch::run(m, QStringLiteral("bmcontact"));
        m.tocontact->open();
    });
}

QList<HistoryLine> purchaseHistory(Tposmodule& m, int64_t contact) {
    const db::Result r = m.pos().query(
        QStringLiteral("select FDATE, DESCR, QTY from ITEMS3 where CONTACT = ? order by FDATE desc"),
        {Value(contact)});
    QList<HistoryLine> out;
    for (const db::Row& row : r.rows)
        out << HistoryLine{row[0].toDate(), row[1].toString(), row[2].toMoney()};
    return out;
}

}  // namespace sale
