/*
 * Charges a table bill to a hotel guest's room in three steps. findRoomGuest finds the room's
 * guest in the back office. currentRoomBill copies the needed fields of the data module's current
 * bill. writeRoomCharge writes one CUSTINVOICE row on the server, or moves an existing one to the
 * new guest. The till's own ROOMCHARGE table links each bill ID to the charge row it wrote, which
 * lets a repeated run update that row instead of adding another. chargeRoom chains the steps and
 * keeps the guest in its result only when the whole charge succeeded.
 */
#include "restaurant/roomcharge.h"

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/schema.h"
#include "data/upgrade.h"

using db::Value;

namespace restaurant {

namespace {

const QString kBackOfficeUnread = QStringLiteral("The hotel's guests could not be read.");
const QString kNotCharged = QStringLiteral("The room could not be charged.");
const QString kNoRate =
    QStringLiteral("The rate of the second currency is 0: the room charge cannot be worked out.");
const QString kDescription = QStringLiteral("Restaurent Invoice No ");
// The Arabic letter meem: the hotel side's mark for a charge row.
const QString kChargeType = QString(QChar(0x0645));
// Seconds a charge waits for another till that holds the counter.
constexpr int kLockWait = 5;

// The till's memory of its charge rows, made on a database from before it.
void ensureChargeMemory(db::Connection& pos) {
    // ROOMCHARGE is created only when it is missing, from its definition in the till's schema
    // script. Databases that already have it are left alone.
    if (pos.tableExists(QStringLiteral("ROOMCHARGE"))) return;
    pos.exec(upgrade::definition(schema::posScript(), QStringLiteral("TABLE"), QStringLiteral("ROOMCHARGE")));
}

}  // namespace

std::optional<RoomGuest> findRoomGuest(db::Connection& server, const QString& room) {
    bool number = false;
    // The room text is trimmed first. " 204 " looks up room 204, while "20A" returns no guest
    // without querying.
    const int64_t rno = room.trimmed().toLongLong(&number);
    if (!number) return std::nullopt;
    // When several guests have the room, the one with the lowest CID is taken.
    const db::Result r = server.query(
        QStringLiteral("select first 1 CID, CNAME, RNO from CUSTOMER where MID = 2 and RNO = ? order by CID"),
        {rno});
    if (r.rows.empty()) return std::nullopt;
    return RoomGuest{r.rows[0][0].toInt(), r.rows[0][1].toString(), r.rows[0][2].toInt()};
}

RoomBill currentRoomBill(Tposmodule& m) {
    RoomBill b;
    // This assumes CURRFAC is set, since it is dereferenced without a check.
    const Dataset& bill = *m.CURRFAC;
    b.id = bill[QStringLiteral("ID")].value();
    b.autoNo = bill[QStringLiteral("AUTONO")].value();
    b.total = bill[QStringLiteral("TOTAL")].asMoney();
    b.owner = bill[QStringLiteral("USER_")].asString();
    // The VAT comes only from the current line of an open, non-empty line set; otherwise lineVat
    // stays at a default Money.
    if (m.items->isActive() && !m.items->isEmpty()) b.lineVat = (*m.items)[QStringLiteral("VAT")].asMoney();
    b.secondCurrencyRate = m.SecondCurrencyRate;
    return b;
}

Outcome writeRoomCharge(db::Connection& server, db::Connection& pos, const RoomGuest& guest,
                        const RoomBill& bill, const QDate& today) {
    // The rate is checked before the division below; a refusal writes nothing on either database.
    if (bill.secondCurrencyRate == Money()) return Outcome::refused(kNoRate);
    const QString description = kDescription + bill.autoNo.toString();
    // For example, a total of 150000 at a rate of 1500 gives 100. That value goes to AMOUNT and
    // STOTALUS, while STOTALLL keeps the 150000.
    const Money usd = bill.total / bill.secondCurrencyRate;
    try {
        ensureChargeMemory(pos);
        // This lookup is read from the till before the server transaction, so it cannot be held up
        // by the server's lock.
        const Value earlier =
            pos.scalar(QStringLiteral("select CHARGEID from ROOMCHARGE where CURRFAC = ?"), {bill.id});
        // All server writes share one transaction with a kLockWait-second lock wait. The earlier
        // row counts only if exactly one row matches its ID, JOB 'REST' and this bill's
        // description. Otherwise, for example when that row was deleted, the code goes on to
        // insert a new row.
        db::inTransaction(server, db::TransactionOptions{.lockTimeoutSeconds = kLockWait}, [&] {
            // Charged by an earlier run of this closing: the same row, now
            // for the guest and amount of this run.
            if (!earlier.isNull() &&
                server.exec(QStringLiteral("update CUSTINVOICE set CID = ?, CNAME = ?, RNO = ?, VAT = ?, "
                                           "USER_ = ?, AMOUNT = ?, STOTALUS = ?, STOTALLL = ? where ID = ? "
                                           "and JOB = 'REST' and DESCR = ?"),
                            {QString::number(guest.cid), guest.cname.left(20), guest.rno, bill.lineVat,
                             bill.owner.left(8), usd, usd, bill.total, earlier, description}) == 1)
                return;
            // The counter and the row in one transaction: the row update
            // locks the counter until the charge is written.
            const Value id =
                server.scalar(QStringLiteral("update NEXTR set NEXT_ = NEXT_ + 1 returning old.NEXT_"));
            // A counter with no row throws here, so the transaction writes nothing and the charge
            // is reported as failed.
            if (id.isNull()) throw std::runtime_error("the charge counter NEXTR has no row");
            const db::Result acc = server.query(
                QStringLiteral("select first 1 SID, SNAME, SSID, SSNAME, MID, MNAME from ROOMACC"));
            // An empty ROOMACC gives six null values, so SID through MNAME are written empty.
            db::Row a = acc.rows.empty() ? db::Row(6) : acc.rows[0];
            // MYNO is the new ID as text. The currency columns are fixed at 2, 'US$', 1 and 1.
            // Guest names are cut to 20 characters and the owner to 8 to fit the row.
            server.exec(
                QStringLiteral(
                    "insert into CUSTINVOICE (ID, MYNO, DAT_, IDATE_, SCURRID, SCURRNAME, SCURRVAL, STOTAL, "
                    "DETTYPE, "
                    "ECHAAR, JOB, CID, CNAME, RNO, SID, SNAME, SSID, SSNAME, MID, MNAME, VAT, USER_, AMOUNT, "
                    "STOTALUS, STOTALLL, DESCR) values (?, ?, ?, ?, 2, 'US$', 1, 1, ?, 'INV', 'REST', ?, ?, "
                    "?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id,
                 id.toString(),
                 today,
                 today,
                 kChargeType,
                 QString::number(guest.cid),
                 guest.cname.left(20),
                 guest.rno,
                 a[0],
                 a[1],
                 a[2],
                 a[3],
                 a[4].isNull() ? Value() : Value(a[4].toString()),
                 a[5].toString().left(20),
                 bill.lineVat,
                 bill.owner.left(8),
                 usd,
                 usd,
                 bill.total,
                 description});
            // Remembered before the charge commits: should the commit fail,
            // the memory names a row that does not exist, and the next run
            // writes a new one.
            db::inTransaction(pos, [&] {
                // Matching on CURRFAC keeps one memory row per bill, so a later run replaces its
                // CHARGEID.
                pos.exec(QStringLiteral("update or insert into ROOMCHARGE (CURRFAC, CHARGEID) values (?, ?) "
                                        "matching (CURRFAC)"),
                         {bill.id, id});
            });
        });
    } catch (const db::Error& e) {
        qWarning("%s: %s", qPrintable(kNotCharged), e.what());
        // A lock held by another till becomes a refusal with the shared lock-conflict text, not a
        // failure.
        if (e.isLockConflict()) return Outcome::refused(db::lockConflictMessage());
        return Outcome::failed(kNotCharged, e);
    } catch (const std::exception& e) {
        qWarning("%s: %s", qPrintable(kNotCharged), e.what());
        return Outcome::failed(kNotCharged, e);
    }
    return Outcome::done();
}

RoomChargeResult chargeRoom(Tposmodule& m, const QString& room) {
    RoomChargeResult r;
    // The lookup runs under attempt with kBackOfficeUnread as its message; a false outcome returns
    // at once with no guest.
    r.outcome = attempt(kBackOfficeUnread, [&] { r.guest = findRoomGuest(m.server(), room); });
    if (!r.outcome) return r;
    if (!r.guest) {
        r.outcome = Outcome::refused(kWrongRoom);
        return r;
    }
    RoomBill bill;
    r.outcome = attempt(kNotCharged, [&] { bill = currentRoomBill(m); });
    // The bill is written only if reading it did not fail, and it is dated today by default.
    if (r.outcome) r.outcome = writeRoomCharge(m.server(), m.pos(), *r.guest, bill);
    // After any failure the guest is dropped, so a caller that sees a guest knows the charge was
    // written.
    if (!r.outcome) r.guest.reset();
    return r;
}

}  // namespace restaurant
