#include "backoffice/transfer.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

using db::Value;

namespace backoffice {

namespace {

// The body of the back office's item trigger. Divisions go through double
// precision so that large totals cannot overflow the scaled integers; the
// result is rounded back to the column's four decimals.
const char* const kItemTrigger = R"(alter  TRIGGER ITEMSTRIGGER1   AS
DECLARE VARIABLE T INTEGER;
DECLARE VARIABLE CV DOUBLE PRECISION;
DECLARE VARIABLE CVLC DOUBLE PRECISION;
DECLARE VARIABLE ITSITE VARCHAR(3);
DECLARE VARIABLE VT VARCHAR(5);
DECLARE VARIABLE Q NUMERIC(18,4);
DECLARE VARIABLE V NUMERIC(18,4);
DECLARE VARIABLE B NUMERIC(18,4);
BEGIN
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GENITEMS, 1);
  T = NULL;
  SELECT FIRST 1 FTYPE, CURRVAL, CURRVALLC, TSITE FROM INVOICE WHERE ID = NEW.MID
    INTO :T, :CV, :CVLC, :ITSITE;
  IF (T IS NOT NULL AND T <> 16 AND T <> 17) THEN NEW.FTYPE = T;
  IF (NEW.CARTOON IS NULL) THEN NEW.CARTOON = 0;
  IF (NEW.VAT IS NULL) THEN NEW.VAT = 0;
  IF (NEW.DEPENSE IS NULL) THEN NEW.DEPENSE = 0;
  IF (NEW.SITE IS NULL OR NEW.SITE = '') THEN NEW.SITE = '01';
  IF (NEW.FTYPE IS NULL) THEN NEW.FTYPE = 1;
  IF (NEW.STTYPE IS NULL OR NEW.STTYPE = '') THEN NEW.STTYPE = '-';
  IF (NEW.QTY IS NULL) THEN NEW.QTY = 0;
  IF (NEW.FRAC IS NULL) THEN NEW.FRAC = 0;
  IF (NEW.PACK IS NULL OR NEW.PACK = 0) THEN NEW.PACK = 1;
  IF (NEW.TOTAL IS NULL) THEN NEW.TOTAL = 0;
  VT = NULL;
  SELECT FIRST 1 VATTYPE FROM CONFIGS ORDER BY ID INTO :VT;
  IF (NEW.FTYPE = 3 OR NEW.FTYPE = 4) THEN NEW.NOVTOTAL = NEW.TOTAL;
  ELSE IF (VT = 'TTC') THEN NEW.NOVTOTAL = CAST(NEW.TOTAL AS DOUBLE PRECISION) / (1 + NEW.VAT / 100.0);
  ELSE NEW.NOVTOTAL = NEW.TOTAL;
  IF (CV IS NULL) THEN CV = 1;
  IF (CVLC IS NULL OR CVLC = 0) THEN CVLC = 1;
  NEW.CURRVAL = CV;
  NEW.CURRVALLC = CVLC;
  NEW.COSTUS = NULL;
  SELECT FIRST 1 COSTUS FROM STOCK WHERE ITEM = NEW.ITEM INTO NEW.COSTUS;
  IF (NEW.COSTUS IS NULL) THEN NEW.COSTUS = 0;
  IF (NEW.TSITE IS NULL) THEN NEW.TSITE = ITSITE;
  Q = NEW.QTY * NEW.PACK + NEW.FRAC;
  V = CAST(NEW.TOTAL AS DOUBLE PRECISION) * CV / CVLC;
  T = NEW.FTYPE;
  IF (T IN (1, 2, 3, 4, 12, 13, 14, 15, 16, 17, 22, 23, 24)) THEN
  BEGIN
    NEW.DEBITQTY = 0; NEW.DEBITUS = 0; NEW.CREDITQTY = 0; NEW.CREDITUS = 0;
  END
  IF (T = 1 OR T = 4) THEN
  BEGIN
    NEW.CREDITQTY = Q; NEW.CREDITUS = V; NEW.CARTOONDC = -NEW.CARTOON;
    IF (T = 4 AND NEW.CREDITQTY <> 0) THEN
      NEW.COSTUS = (NEW.CREDITUS + CAST(NEW.CREDITUS AS DOUBLE PRECISION) * NEW.DEPENSE / 100) / NEW.CREDITQTY;
  END
  ELSE IF (T = 2 OR T = 3) THEN
  BEGIN
    NEW.DEBITQTY = Q; NEW.DEBITUS = V; NEW.CARTOONDC = NEW.CARTOON;
    IF (T = 3 AND NEW.DEBITQTY <> 0) THEN
      NEW.COSTUS = (NEW.DEBITUS + CAST(NEW.DEBITUS AS DOUBLE PRECISION) * NEW.DEPENSE / 100) / NEW.DEBITQTY;
  END
  ELSE IF (T = 13) THEN NEW.CARTOONDC = 0;
  ELSE IF (T = 14 OR T = 17) THEN
  BEGIN
    NEW.CREDITQTY = Q; NEW.CREDITUS = Q * NEW.COSTUS; NEW.CARTOONDC = -NEW.CARTOON;
  END
  ELSE IF (T = 15) THEN
  BEGIN
    NEW.DEBITQTY = Q; NEW.DEBITUS = Q * NEW.COSTUS; NEW.CARTOONDC = NEW.CARTOON;
  END
  ELSE IF (T = 16) THEN
  BEGIN
    NEW.COSTUS = NEW.PRICE;
    NEW.DEBITQTY = Q; NEW.DEBITUS = Q * NEW.COSTUS;
    IF (NEW.DEBITQTY <> 0) THEN
      NEW.COSTUS = (NEW.DEBITUS + CAST(NEW.DEBITUS AS DOUBLE PRECISION) * NEW.DEPENSE / 100) / NEW.DEBITQTY;
    NEW.CARTOONDC = NEW.CARTOON;
  END
  ELSE IF (T = 22) THEN
  BEGIN
    NEW.CREDITQTY = Q; NEW.CREDITUS = Q * NEW.COSTUS;
    NEW.DEBITQTY = Q; NEW.DEBITUS = Q * NEW.COSTUS;
    NEW.CARTOONDC = -NEW.CARTOON;
  END
  ELSE IF (T = 23) THEN
  BEGIN
    NEW.DEBITQTY = Q; NEW.DEBITUS = NEW.TOTAL;
    IF (Q <> 0) THEN NEW.COSTUS = CAST(NEW.TOTAL AS DOUBLE PRECISION) / Q;
    NEW.CARTOONDC = NEW.CARTOON;
  END
  ELSE IF (T = 24) THEN
  BEGIN
    SELECT COALESCE(SUM(A.DEBITQTY - A.CREDITQTY), 0) FROM ALLITEM A
     WHERE A.ITEM = NEW.ITEM AND A.SITE = NEW.SITE AND A.STTYPE = NEW.STTYPE
       AND (A.FDATE < NEW.FDATE OR (A.FDATE = NEW.FDATE AND A.MID < NEW.ID))
      INTO :B;
    NEW.DEBITQTY = Q - B; NEW.DEBITUS = (Q - B) * NEW.COSTUS; NEW.CARTOONDC = NEW.CARTOON;
  END
  IF (T = 22) THEN
  BEGIN
    NEW.FROMBAL = -NEW.DEBITQTY; NEW.TOBAL = NEW.DEBITQTY;
  END
  ELSE
  BEGIN
    NEW.FROMBAL = COALESCE(NEW.DEBITQTY, 0) - COALESCE(NEW.CREDITQTY, 0); NEW.TOBAL = 0;
  END
  DELETE FROM ALLITEM WHERE MID = NEW.ID;
  IF (T = 22) THEN
  BEGIN
    INSERT INTO ALLITEM (ID, MID, ITEM, SITE, STTYPE, FDATE, DEBITQTY, CREDITQTY, CARTOON, COSTUS)
      VALUES ('F' || NEW.ID, NEW.ID, NEW.ITEM, NEW.SITE, NEW.STTYPE, NEW.FDATE, 0, NEW.DEBITQTY,
              -NEW.CARTOON, NEW.COSTUS);
    INSERT INTO ALLITEM (ID, MID, ITEM, SITE, STTYPE, FDATE, DEBITQTY, CREDITQTY, CARTOON, COSTUS)
      VALUES ('T' || NEW.ID, NEW.ID, NEW.ITEM, NEW.TSITE, NEW.STTYPE, NEW.FDATE, NEW.DEBITQTY, 0,
              NEW.CARTOON, NEW.COSTUS);
  END
  ELSE
    INSERT INTO ALLITEM (ID, MID, ITEM, SITE, STTYPE, FDATE, DEBITQTY, CREDITQTY, CARTOON, COSTUS)
      VALUES ('F' || NEW.ID, NEW.ID, NEW.ITEM, NEW.SITE, NEW.STTYPE, NEW.FDATE, NEW.DEBITQTY,
              NEW.CREDITQTY, NEW.CARTOONDC, NEW.COSTUS);
END)";

const QStringList kInvoiceColumns = {
    QStringLiteral("ID"),       QStringLiteral("FDATE"),    QStringLiteral("FIDATE"),
    QStringLiteral("CURRID"),   QStringLiteral("CURRVAL"),  QStringLiteral("JOB"),
    QStringLiteral("SALESMAN"), QStringLiteral("SID"),      QStringLiteral("SITE"),
    QStringLiteral("SSID"),     QStringLiteral("VATSID"),   QStringLiteral("SUBTOTAL"),
    QStringLiteral("VAT"),      QStringLiteral("NET"),      QStringLiteral("NETLC"),
    QStringLiteral("USER_"),    QStringLiteral("YESNO"),    QStringLiteral("FTYPE"),
    QStringLiteral("STOTAL"),   QStringLiteral("CURRVALLC")};

// The columns of a summed line (bmitems); the unsummed lines (bmitems2)
// carry the same without EXTRANOTE, plus the time and the bill number.
const QStringList kLineColumns = {
    QStringLiteral("MID"),     QStringLiteral("ITEM"),      QStringLiteral("SITE"),
    QStringLiteral("STTYPE"),  QStringLiteral("QTY"),       QStringLiteral("FRAC"),
    QStringLiteral("PACK"),    QStringLiteral("PRICE"),     QStringLiteral("DISCOUNT"),
    QStringLiteral("VAT"),     QStringLiteral("VATAMOUNT"), QStringLiteral("BARCODE"),
    QStringLiteral("YESNO"),   QStringLiteral("TOTAL"),     QStringLiteral("FDATE"),
    QStringLiteral("ALLQTY"),  QStringLiteral("JOB"),       QStringLiteral("SID"),
    QStringLiteral("CONTACT"), QStringLiteral("SALESMAN")};

QList<batch::ColumnMap> invoiceMap() {
    QList<batch::ColumnMap> map = batch::sameNames(kInvoiceColumns);
    // The bill discount travels in OTHER; NET stays the total before it.
    map.append({QStringLiteral("DISCOUNT"), QStringLiteral("OTHER")});
    return map;
}

QList<batch::ColumnMap> summedLineMap() {
    return batch::sameNames(kLineColumns + QStringList{QStringLiteral("EXTRANOTE")});
}

QList<batch::ColumnMap> lineMap() {
    return batch::sameNames(kLineColumns +
                            QStringList{QStringLiteral("FIDATE"), QStringLiteral("AUTOCURRFAC")});
}

// Which posting rows a move carries: the main rows or their "NOM" twins.
QString invoiceCondition(bool twins) {
    return twins ? QStringLiteral("WHERE YESNO='NOM'") : QStringLiteral("WHERE YESNO<>'NOM'");
}
QString lineCondition(bool twins) {
    return QStringLiteral("WHERE MID IN (SELECT ID FROM INVOICE2 ") + invoiceCondition(twins) + u')';
}

// A source on the till's posting tables whose rows are those of `sent`.
std::unique_ptr<Dataset> postingSource(Tposmodule& m, const QString& name, const QStringList& sql,
                                       const QString& idColumn, const QSet<QString>& sent) {
    auto ds = std::make_unique<Dataset>(name);
    ds->setConnection(&m.pos());
    ds->setSql(sql);
    ds->setReadOnly(true);
    ds->onFilterRecord = [idColumn, &sent](Dataset& d) { return sent.contains(d[idColumn].asString()); };
    ds->setFiltered(true);
    return ds;
}

struct Batch {
    QStringList ids;  // posting rows to send, in ID order
    QSet<QString> idSet;
    QStringList already;     // rows the back office holds already: this same posting
    QStringList collisions;  // ids the back office holds for another posting
};

// The figures that make a posting row one posting: a back-office invoice
// of the same id holding other figures is another till's or another day's.
const char* const kPostingFigures = "FDATE, SID, SITE, USER_, YESNO, SUBTOTAL, VAT, NET";

bool samePosting(const db::Row& till, const db::Row& office) {
    // The till's DISCOUNT travels as the back office's OTHER (the last value of each).
    for (size_t i = 0; i < till.size(); ++i) {
        const Value& a = till[i];
        const Value& b = office[i];
        if (a.isNull() != b.isNull()) {
            // An empty text and a missing one are the same.
            if (a.toString().isEmpty() && b.toString().isEmpty()) continue;
            return false;
        }
        if (a.isNull()) continue;
        if (a.type() == db::Type::Money || b.type() == db::Type::Money) {
            if (a.toMoney() != b.toMoney()) return false;
        } else if (a.toString() != b.toString()) {
            return false;
        }
    }
    return true;
}

// The posting rows of one kind and which of them `target` holds already,
// as the same posting or as another one.
Batch collect(Tposmodule& m, db::Connection& target, bool twins) {
    Batch b;
    const QString figures = QString::fromLatin1(kPostingFigures);
    const db::Result rows =
        m.pos().query(QStringLiteral("select ID, %1, DISCOUNT from INVOICE2 ").arg(figures) +
                      invoiceCondition(twins) + QStringLiteral(" order by ID"));
    auto there = target.prepare(QStringLiteral("select %1, OTHER from INVOICE where ID = ?").arg(figures));
    for (const db::Row& r : rows.rows) {
        const QString id = r[0].toString();
        there->bind(0, Value(id));
        there->execute();
        std::optional<db::Row> held;
        if (there->fetch()) {
            db::Row office;
            for (int i = 0; i < there->columnCount(); ++i) office.push_back(there->value(i));
            held = std::move(office);
        }
        there->reset();
        if (!held) {
            b.ids << id;
            b.idSet.insert(id);
        } else if (samePosting(db::Row(r.begin() + 1, r.end()), *held)) {
            b.already << id;
        } else {
            b.collisions << id;
        }
    }
    return b;
}

// The posting rows and their lines into one back office, inside its
// transaction. `unsummed`: also the lines one by one into its ITEMS2.
void sendBatch(Tposmodule& m, db::Connection& target, const Batch& b, bool twins, bool unsummed) {
    if (b.ids.isEmpty()) return;
    batch::Options o;
    o.mode = batch::Mode::Append;

    auto inv = postingSource(
        m, QStringLiteral("sourceinv"),
        {QStringLiteral("select * from invoice2 "), invoiceCondition(twins), QStringLiteral("order by id")},
        QStringLiteral("ID"), b.idSet);
    o.columns = invoiceMap();
    batch::move(*inv, target, QStringLiteral("INVOICE"), o);

    auto items = postingSource(
        m, QStringLiteral("sourceitems"),
        {QStringLiteral(
             "select MID, ITEM, SITE, STTYPE, sum(QTY) as qty, sum(FRAC) as frac, PACK, PRICE, "
             "DISCOUNT, VAT, EXTRANOTE, sum(VATAMOUNT) as VATAMOUNT, BARCODE, max(YESNO) as yesno, "
             "sum(TOTAL) as total, max(FDATE) as fDATE, sum(ALLQTY) as allqty, max(JOB) as job, "
             "max(SID) as sid, max(SALESMAN) as SALESMAN, max(CONTACT) as CONTACT, TSITE, "
             "max(AUTOCURRFAC) as AUTOCURRFAC from items2"),
         lineCondition(twins),
         QStringLiteral("group by MID,ITEM,SITE,STTYPE,PACK,PRICE,DISCOUNT,VAT,BARCODE,TSITE,EXTRANOTE"),
         QStringLiteral("order by mid")},
        QStringLiteral("MID"), b.idSet);
    o.columns = summedLineMap();
    batch::move(*items, target, QStringLiteral("ITEMS"), o);
    if (!unsummed) return;

    auto items2 = postingSource(
        m, QStringLiteral("sourceitems2"),
        {QStringLiteral("select MID, ITEM, SITE, STTYPE, qty, frac, PACK, PRICE, DISCOUNT, VAT, VATAMOUNT, "
                        "BARCODE, yesno, total, fDATE, fidate, allqty, job, sid, SALESMAN, CONTACT, TSITE, "
                        "AUTOCURRFAC from items2"),
         lineCondition(twins), QStringLiteral("order by id")},
        QStringLiteral("MID"), b.idSet);
    o.columns = lineMap();
    batch::move(*items2, target, QStringLiteral("ITEMS2"), o);
}

void rollbackQuietly(db::Connection* c, const std::exception& failure) {
    if (c && c->isOpen() && c->inTransaction()) db::rollbackAfter(*c, failure);
}

QString joinIds(const QStringList& ids) {
    return ids.size() <= 5 ? ids.join(QStringLiteral(", "))
                           : ids.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(" …");
}

}  // namespace

void installItemTrigger(db::Connection& server) {
    server.exec(QString::fromLatin1(kItemTrigger));
}

void ensureProcessedTable(db::Connection& server) {
    if (server.tableExists(QStringLiteral("TILLDOINV"))) return;
    server.exec(
        QStringLiteral("CREATE TABLE TILLDOINV (ID VARCHAR(30) NOT NULL, DONE TIMESTAMP, "
                       "CONSTRAINT TILLDOINVPRIMARYKEY1 PRIMARY KEY (ID))"));
}

namespace {

// Has the back office processed the invoice `id`?
bool processed(db::Connection& server, const QString& id) {
    return server.scalar(QStringLiteral("select count(*) from TILLDOINV where ID = ?"), {Value(id)}).toInt() >
           0;
}

// The back office processes one invoice and records it in the same
// transaction: a run that stops anywhere leaves it processed and recorded,
// or neither.
void process(db::Connection& server, const QString& id) {
    db::inTransaction(server, [&] {
        server.exec(QStringLiteral("execute procedure doinv(?)"), {Value(id)});
        server.exec(QStringLiteral("insert into TILLDOINV (ID, DONE) values (?, current_timestamp)"),
                    {Value(id)});
    });
}

}  // namespace

Outcome transferToServer(Tposmodule& m, QString* note) {
    if (note) note->clear();
    // The trigger is already there on a back office that other tills
    // transfer to; a failure to rewrite it (the back office unreachable, the
    // trigger in use) does not stop the transfer.
    try {
        installItemTrigger(m.server());
    } catch (const std::exception& e) {
        qWarning("transfer: the back office's item trigger was not installed: %s", e.what());
    }

    db::Connection* second = nullptr;
    if (QFileInfo::exists(platform::localFile(QStringLiteral("ipm.txt")))) {
        try {
            second = &m.server2();
        } catch (const std::exception& e) {
            qWarning("transfer: %s", e.what());
            return Outcome::failed(kSecondServerError, e);
        }
    }
    if (m.setting(QStringLiteral("EXTYESNO")) == QLatin1String("YES"))
        return Outcome::refused(
            QStringLiteral("This till exports its sales to a file at the close: nothing was transferred."));

    db::Connection* server = nullptr;
    Batch main, twins;
    try {
        server = &m.server();
        if (!m.pos().isOpen()) m.pos().open();
        ensureProcessedTable(*server);
        main = collect(m, *server, false);
        if (second) twins = collect(m, *second, true);
    } catch (const std::exception& e) {
        qWarning("transfer: %s", e.what());
        return Outcome::failed(kTransferError, e);
    }

    // A back office holding one of these ids for another posting (another
    // till's, another day's): sending would lose one of the two sales, so
    // nothing moves until someone looks.
    const QStringList collisions = main.collisions + twins.collisions;
    if (!collisions.isEmpty()) {
        qWarning("transfer: ids held by the back office for other postings: %s",
                 qPrintable(joinIds(collisions)));
        if (second) second->close();
        return Outcome::failed(
            QStringLiteral("The back office already holds other sales under the same invoice numbers. "
                           "Nothing was transferred and the till keeps all its sales; ask the back "
                           "office to check these invoices."),
            joinIds(collisions));
    }

    // Into the back offices, each in one transaction; the second one commits
    // first. Until the back office commits, nothing has moved.
    bool secondCommitted = false;
    try {
        server->begin();
        if (second) second->begin();
        sendBatch(m, *server, main, false, true);
        if (second) sendBatch(m, *second, twins, true, false);
        if (second) second->commit();
        secondCommitted = second != nullptr;
        server->commit();
    } catch (const std::exception& e) {
        rollbackQuietly(second, e);
        rollbackQuietly(server, e);
        qWarning("transfer: %s", e.what());
        if (secondCommitted)
            return Outcome::failed(
                kTransferError + QStringLiteral("\nThe second back office has its rows; the "
                                                "next transfer sends the rest."),
                e);
        return Outcome::failed(kTransferError, e);
    }

    // The back office processes each invoice it holds from this till and has
    // not processed yet, those found there already included (a run that
    // stopped before processing them). An invoice it cannot process stays
    // on the till, and so do those after it, for the next transfer.
    QString processFailure;
    QStringList finished;
    for (const QString& id : [&] {
             QStringList all = main.ids + main.already;
             all.sort();
             return all;
         }()) {
        if (!processFailure.isEmpty()) break;
        try {
            if (!processed(*server, id)) process(*server, id);
            finished << id;
        } catch (const std::exception& e) {
            processFailure =
                QStringLiteral("The back office could not process invoice %1 and those after it: %2")
                    .arg(id, errorText(e));
            qWarning("transfer: %s", qPrintable(processFailure));
        }
    }

    // Empty the till: only the rows the back offices now hold (or held
    // already) and have processed. Without a second back office its rows
    // stay on the till, for a transfer once "ipm.txt" names it.
    QStringList done = finished;
    if (second) done += twins.ids + twins.already;
    int keptTwins = 0;
    try {
        if (!second)
            keptTwins =
                int(m.pos()
                        .scalar(QStringLiteral("select count(*) from INVOICE2 ") + invoiceCondition(true))
                        .toInt());
        db::inTransaction(m.pos(), [&] {
            auto lines = m.pos().prepare(QStringLiteral("delete from items2 where MID = ?"));
            auto rows = m.pos().prepare(QStringLiteral("delete from invoice2 where ID = ?"));
            for (const QString& id : done) {
                lines->bind(0, Value(id));
                lines->execute();
                lines->reset();
                rows->bind(0, Value(id));
                rows->execute();
                rows->reset();
            }
        });
    } catch (const std::exception& e) {
        qWarning("transfer: the till's posting tables were not emptied: %s", e.what());
        return Outcome::failed(
            QStringLiteral("The sales reached the back office, but the till could not empty "
                           "its posting tables. The next transfer empties them without "
                           "sending those sales again."),
            e);
    }

    // Tills that mirror their item quantities clear what the transfer
    // has now brought.
    if (m.setting(QStringLiteral("CCD")) == QLatin1String("100")) {
        try {
            QDate day = m.today();
            if (m.invoice->isActive() && !m.invoice->isEmpty())
                day = (*m.invoice)[QStringLiteral("FDATE")].asDate();
            server->exec(QStringLiteral("DELETE FROM POSITEM WHERE fdate<= ? and id like '%' || ? "),
                         {Value(day), Value(m.setting(QStringLiteral("SN")))});
        } catch (const std::exception& e) {
            qWarning("transfer: the mirrored quantities were not cleared: %s", e.what());
        }
    }
    if (second) second->close();

    if (!main.already.isEmpty())
        qWarning("transfer: already in the back office, not sent again: %s",
                 qPrintable(joinIds(main.already)));
    if (!processFailure.isEmpty())
        return Outcome::failed(
            QStringLiteral("The sales were transferred, but the back office did not process all of "
                           "them; the till keeps those, and the next transfer finishes them."),
            processFailure);
    if (keptTwins > 0 && note)
        *note = QStringLiteral(
                    "%1 posting(s) for the second back office stay on this till: \"ipm.txt\" does not name "
                    "it. They are sent by a transfer once it does.")
                    .arg(keptTwins);
    return Outcome::done();
}

void reportTransfer(const Outcome& o, const QString& note, bool quietWhenRefused) {
    if (o.ok()) {
        ui::dialogs().message(note.isEmpty() ? kTransferComplete : kTransferComplete + u'\n' + note);
    } else if (!(quietWhenRefused && o.isRefused()) && !o.message().isEmpty()) {
        ui::show(o);
    }
}

}  // namespace backoffice
