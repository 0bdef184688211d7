/*
 * Brings older POS and back-office databases up to the current schema. groups lists the upgrade
 * steps in order as chains of statements, each tagged with its target database. run hands each
 * chain to runChain, which stops a chain at its first failing statement and tallies done, failed
 * and skipped statements in a Report. Many statements come from the compiled schema scripts
 * through definition, reworked by tableWithoutKey or replacing, so an upgraded database gets the
 * objects a fresh one has. refreshProcedures compares the stored sources of DOEMPTY, DOCHECK and
 * ERESTORE with these texts and reruns the ones that differ.
 */
#include "data/upgrade.h"

#include <QDebug>
#include <QRegularExpression>

#include "data/db/connection.h"
#include "data/schema.h"
#include "data/upgradesearch.h"

namespace upgrade {

namespace {

// Returns an empty string when the POS script has no such object. The add helper in groups drops
// such empty statements.
QString pos(const QString& kind, const QString& name) {
    return definition(schema::posScript(), kind, name);
}
QString backOffice(const QString& kind, const QString& name) {
    return definition(schema::backOfficeScript(), kind, name);
}

// A table's CREATE statement without its inline primary key, for the groups
// that add the key on their own right after creating the table.
QString tableWithoutKey(const QString& createTable) {
    // The pattern needs the comma before CONSTRAINT and stops at the first ")", so the key's
    // column list must hold no parentheses.
    static const QRegularExpression key(
        QStringLiteral(",\\s*CONSTRAINT\\s+\\w+\\s+PRIMARY\\s+KEY\\s*\\([^)]*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = createTable;
    s.remove(key);
    return s;
}

// A trigger's, procedure's or exception's CREATE statement as CREATE OR
// ALTER: an older database that has the object gets the current definition
// instead of keeping its own.
QString replacing(const QString& create) {
    // Anchored at the start of the text, so only a statement beginning with CREATE TRIGGER,
    // PROCEDURE or EXCEPTION changes. \1 keeps the kind word as written. Any other text, including
    // an empty string, comes back unchanged.
    static const QRegularExpression head(QStringLiteral("^CREATE\\s+(TRIGGER|PROCEDURE|EXCEPTION)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString s = create;
    return s.replace(head, QStringLiteral("CREATE OR ALTER \\1"));
}

// The columns an ITEMS3 history line and an ITEMS2 posting line share.
const char* const kLineColumns =
    "ID, MID, ITEM, SITE, STTYPE, QTY, FRAC, PACK, PRICE, DISCOUNT, VAT, COSTUS, COSTLC, CATREGORYID, "
    "VATAMOUNT, DEBITUS, CREDITUS, DEBITQTY, CREDITQTY, DEBITLC, CREDITLC, STQTY, BARCODE, BONENO, YESNO, "
    "TOTAL, FDATE, ALLQTY, JOB, SALESMAN, SID, CONTACT, TSITE, CLC, CURRFAC, AUTOCURRFAC, PRN, DESCR, MYPRN, "
    "EXTYESNO, FIDATE, MYNOTE, EXTRANOTE";

}  // namespace

QString definition(const QString& script, const QString& kind, const QString& name) {
    // kind goes into the pattern as regex text, while name is escaped. The \b after the name keeps
    // "STOCK" from matching "CREATE TABLE STOCKX".
    const QRegularExpression head(
        QStringLiteral("^CREATE\\s+%1\\s+%2\\b").arg(kind, QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    // statements drops the comment lines before a statement, which lets the ^CREATE anchor match
    // its first line. The first matching statement wins.
    for (const QString& statement : schema::statements(script))
        if (head.match(statement).hasMatch()) return statement;
    return QString();
}

QString restoreProcedure() {
    QString select = QString::fromLatin1(kLineColumns);
    // The replace only works because MID, ITEM, SITE, STTYPE appear together, in that order, in
    // kLineColumns. In the select, MID becomes 'SIrS' || CURRFAC, SITE this till's site, and
    // STTYPE '-'. Both lists keep the same column count.
    select.replace(QStringLiteral("MID, ITEM, SITE, STTYPE"),
                   QStringLiteral("'SIrS' || CURRFAC, ITEM, :MYSITE, '-'"));
    // One INVOICE2 row is made per (FDATE, SID) of the ITEMS3 lines in range, summing TOTAL and
    // VATAMOUNT. Its ID is 'SIrS' with the highest CURRFAC appended. Then the lines are copied
    // into ITEMS2. Example: lines with CURRFAC 7 and 9 on one date and SID give one invoice
    // 'SIrS9'. The line from 7 gets MID 'SIrS7', which matches no invoice, so the final UPDATE
    // sets it to 'SIrS9'.
    return QStringLiteral(
               "CREATE OR ALTER PROCEDURE ERESTORE (FROMDATE DATE, TODATE DATE)\n"
               "AS\n"
               "DECLARE VARIABLE MYSITE VARCHAR(3);\n"
               "DECLARE VARIABLE HID VARCHAR(20);\n"
               "DECLARE VARIABLE HJOB INTEGER;\n"
               "DECLARE VARIABLE HSSID VARCHAR(20);\n"
               "DECLARE VARIABLE HVATSID VARCHAR(20);\n"
               "DECLARE VARIABLE HRATE NUMERIC(18,4);\n"
               "BEGIN\n"
               "  SELECT FIRST 1 SITE FROM CONFIGS ORDER BY ID INTO :MYSITE;\n"
               // The header's figures are read once: joined to the lines,
               // a duplicated header would count every line twice.
               "  SELECT MAX(ID), MAX(JOB), MAX(SSID), MAX(VATSID), MAX(CURRVALLC) FROM INVOICE\n"
               "    INTO :HID, :HJOB, :HSSID, :HVATSID, :HRATE;\n"
               "  INSERT INTO INVOICE2 (ID, FNO, FDATE, FIDATE, CURRID, CURRVAL, JOB, CONTACT, SALESMAN, "
               "SID,\n"
               "      SITE, SSID, VATSID, SUBTOTAL, DISCOUNT, VAT, NET, NETLC, USER_, YESNO, FTYPE, "
               "CURRVALLC)\n"
               "    SELECT 'SIrS' || MAX(L.CURRFAC), :HID, L.FDATE, L.FDATE, 1, 1, :HJOB, 0, 0, L.SID,\n"
               "      :MYSITE, :HSSID, :HVATSID, SUM(L.TOTAL), 0, SUM(L.VATAMOUNT), SUM(L.TOTAL),\n"
               "      SUM(L.TOTAL), 'COMP', 'ALL', 1, COALESCE(:HRATE, 0)\n"
               "      FROM ITEMS3 L\n"
               "     WHERE L.FDATE BETWEEN :FROMDATE AND :TODATE\n"
               "     GROUP BY L.FDATE, L.SID;\n"
               "  INSERT INTO ITEMS2 (%1)\n"
               "    SELECT %2 FROM ITEMS3 WHERE FDATE BETWEEN :FROMDATE AND :TODATE;\n"
               "  UPDATE ITEMS2 I\n"
               "     SET MID = (SELECT MAX(V.ID) FROM INVOICE2 V WHERE V.SID = I.SID AND V.FDATE = I.FDATE)\n"
               "   WHERE NOT EXISTS (SELECT 1 FROM INVOICE2 V WHERE V.ID = I.MID);\n"
               "END")
        .arg(QString::fromLatin1(kLineColumns), select);
}

// True only when the one statement ran. A failure is absorbed by runChain and shows here as false.
bool createRestoreProcedure(db::Connection& c) {
    return runChain(c, {restoreProcedure()}) == 1;
}

// Returns DOEMPTY from the POS script as CREATE OR ALTER. An empty result means the script does
// not define it.
QString postingProcedure() {
    QString text = pos(QStringLiteral("PROCEDURE"), QStringLiteral("DOEMPTY"));
    if (text.isEmpty()) return text;
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+PROCEDURE"),
                                           QRegularExpression::CaseInsensitiveOption);
    return text.replace(create, QStringLiteral("CREATE OR ALTER PROCEDURE"));
}

QString billTotalsProcedure() {
    return replacing(pos(QStringLiteral("PROCEDURE"), QStringLiteral("DOCHECK")));
}

// Returns false without touching the database when the script has no DOEMPTY.
bool recreatePostingProcedure(db::Connection& c) {
    const QString text = postingProcedure();
    return !text.isEmpty() && runChain(c, {text}) == 1;
}

namespace {

// The body of a procedure as the database keeps it: the text after the
// line "AS", white space folded.
QString procedureBody(const QString& createStatement) {
    // The AS line must stand alone. simplified() collapses white space runs to single spaces, so
    // layout differences alone do not count as a change.
    static const QRegularExpression as(
        QStringLiteral("^\\s*AS\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = as.match(createStatement);
    return m.hasMatch() ? createStatement.mid(m.capturedEnd()).simplified() : QString();
}

}  // namespace

// Returns how many procedures were rewritten. A failure on one is logged, and the next is still
// tried.
int refreshProcedures(db::Connection& c) {
    int replaced = 0;
    const std::pair<QString, QString> procedures[] = {{QStringLiteral("DOEMPTY"), postingProcedure()},
                                                      {QStringLiteral("DOCHECK"), billTotalsProcedure()},
                                                      {QStringLiteral("ERESTORE"), restoreProcedure()}};
    for (const auto& [name, text] : procedures) {
        if (text.isEmpty()) continue;
        try {
            // The stored source is folded with simplified() too, so it is compared like for like
            // with procedureBody's result.
            const db::Value stored =
                c.scalar(QStringLiteral(
                             "select rdb$procedure_source from rdb$procedures where rdb$procedure_name = ?"),
                         {db::Value(name)});
            // A database without the procedure gets it from the upgrade.
            if (stored.isNull() || stored.toString().simplified() == procedureBody(text)) continue;
            c.exec(text);
            ++replaced;
        } catch (const std::exception& e) {
            qWarning("upgrade: the procedure %s was not brought up to date: %s", qPrintable(name), e.what());
        }
    }
    return replaced;
}

// Runs the statements in order and returns how many succeeded before the first failure. Example: a
// chain of 4 whose second statement fails returns 1, and the report gains done 1, failed 1,
// skipped 4 - 1 - 1 = 2.
int runChain(db::Connection& c, const QStringList& chain, Report* report) {
    int ran = 0;
    for (const QString& sql : chain) {
        try {
            c.exec(sql);
            ++ran;
        } catch (const std::exception&) {
            // Already applied, or not possible on this database: the rest of
            // the chain depends on this statement.
            if (report) {
                report->failed += 1;
                report->skipped += int(chain.size()) - ran - 1;
            }
            break;
        }
    }
    // done is added whether or not the chain stopped early.
    if (report) report->done += ran;
    return ran;
}

// The list is rebuilt on each call, and its order matters: later steps use objects made by earlier
// ones. For example, DOCHECK is executed only after billTotalsProcedure's group has put it in
// place.
std::vector<Group> groups() {
    const Target P = Target::Pos;
    const Target S = Target::Server;
    auto q = [](const char* s) { return QString::fromUtf8(s); };
    std::vector<Group> g;
    auto add = [&](Target t, QStringList chain) {
        chain.removeAll(QString());  // an object the schema does not define
        // A chain emptied by that removal is dropped entirely, so it never reaches the report.
        if (!chain.isEmpty()) g.push_back({t, chain});
    };
    // Each statement of a step that is not chained is a group of its own.
    auto each = [&](Target t, const QStringList& statements) {
        // Each statement becomes its own one-statement chain, so one that fails, for instance a
        // column already present, does not stop the others.
        for (const QString& s : statements) add(t, {s});
    };

    add(P, {q("alter table currfac add EXTRANOTE VARCHAR(50)")});
    add(S, {q("ALTER TABLE CONTACTLIST ADD ATTENTION varchar(20)")});
    add(P,
        {q("alter table items add EXTRANOTE VARCHAR(50)"), q("alter table items2 add EXTRANOTE VARCHAR(50)"),
         q("alter table items3 add EXTRANOTE VARCHAR(50)")});
    // Money and quantity columns are exact (MYCURR), as in a fresh database.
    each(P, {q("ALTER TABLE configs ADD mycost integer default 0  "),
             q("ALTER TABLE configs ADD CCD VARCHAR(20) "),
             q("ALTER TABLE currfac ADD cashinus MYCURR default 0 not null")});
    // Both statements form one chain, so the update runs only when the column was just added. If
    // the column already exists, the ALTER fails and the existing values stay.
    add(P, {q("ALTER TABLE configs ADD mmm VARCHAR(2) "), q("update configs set mmm='27'")});
    // The new column is filled with the highest currvallc found in INVOICE, for every currfac row.
    add(P, {q("ALTER TABLE currfac ADD currvallc MYCURR default 0 not null"),
            q("update currfac set currvallc=(select max(currvallc) from invoice)")});
    each(P, {q("ALTER TABLE currfac ADD totalpoint MYCURR default 0 not null"),
             q("ALTER TABLE items ADD mynote varchar(200)  ")});
    // The key follows right after the table because tableWithoutKey stripped the script's inline
    // one. If CENTRO already exists, the CREATE fails and the key in the same chain is skipped.
    add(P, {tableWithoutKey(pos(q("TABLE"), q("CENTRO"))),
            q("ALTER TABLE CENTRO  ADD CONSTRAINT CENTROPRIMARYKEY1  PRIMARY KEY (filename)")});
    each(P, {q("ALTER TABLE configs ADD mymizane integer default 0   "),
             q("ALTER TABLE configs ADD TOTALMINUS integer default 0   "),
             q("alter table configs add gramme integer")});
    add(P, {tableWithoutKey(pos(q("TABLE"), q("STOCK"))),
            q("ALTER TABLE STOCK ADD CONSTRAINT STOCKPRIMARYKEY1  PRIMARY KEY (ITEM)"),
            q("CREATE ASCENDING INDEX STOCKINDEX1 ON STOCK (DESCR1)")});
    add(P, {q("CREATE ASCENDING INDEX STOCKINDEX55 ON STOCK (BARCODE1)"),
            q("CREATE ASCENDING INDEX STOCKINDEX56 ON STOCK (BARCODE2)"),
            q("CREATE ASCENDING INDEX STOCKINDEX57 ON STOCK (BARCODE3)"),
            q("CREATE ASCENDING INDEX STOCKINDEX58 ON STOCK (BARCODE4)")});
    add(P, {q("CREATE ASCENDING INDEX STOCKINDEX59 ON STOCK (category)")});
    add(P, {tableWithoutKey(pos(q("TABLE"), q("BARCODES"))),
            q("ALTER TABLE BARCODES  ADD CONSTRAINT BARCODESPRIMARYKEY1  PRIMARY KEY (BARCODE)"),
            q("CREATE ASCENDING INDEX BARCODESINDEX1 ON BARCODES (ITEM)")});
    add(P, {tableWithoutKey(pos(q("TABLE"), q("USER_"))),
            q("ALTER TABLE USER_   ADD CONSTRAINT USERPRIMARYKEY1  PRIMARY KEY (USERNAME)")});
    add(P, {tableWithoutKey(pos(q("TABLE"), q("CURR"))),
            q("ALTER TABLE CURR  ADD CONSTRAINT CURRPRIMARYKEY1  PRIMARY KEY (CURRID)")});
    // SITES is taken with its inline key, as a single statement.
    add(P, {pos(q("TABLE"), q("SITES"))});
    add(P, {tableWithoutKey(pos(q("TABLE"), q("DETDESCR"))),
            q("ALTER TABLE DETDESCR  ADD CONSTRAINT DETDESCRPRIMARYKEY1  PRIMARY KEY (ID)"),
            q("CREATE ASCENDING INDEX DETDESCRINDEX1 ON DETDESCR (MID)")});
    // ERESTORE is built in this file rather than taken from the POS script.
    add(P, {restoreProcedure()});
    add(S, {q("ALTER TABLE contactlist add faddress varchar(200)  ")});
    each(P, {q("ALTER TABLE configs ADD modemid integer default 0  "),
             q("ALTER TABLE configs ADD CATFONTCOLOR MYCURR "),
             q("ALTER TABLE configs ADD currency2 integer default 2  "),
             q("ALTER TABLE configs ADD catcolor MYCURR  "),
             q("alter table configs add orderscreen varchar(10) default 'PRN'")});
    // The table-move check raises its own named error.
    add(P, {replacing(pos(q("EXCEPTION"), q("TABLE_ALREADY_OPEN")))});
    add(P, {replacing(pos(q("TRIGGER"), q("CURRFACTRIGGERbu")))});
    add(P, {q("CREATE ASCENDING INDEX CURRFACINDEX1 ON CURRFAC (TABLENO)  "),
            q("CREATE ASCENDING INDEX CURRFACINDEX2 ON CURRFAC (IACTIVE)  "),
            q("CREATE ASCENDING INDEX CURRFACINDEX3 ON CURRFAC (ZALEID)  "),
            q("CREATE ASCENDING INDEX CURRFACINDEX4 ON CURRFAC (CHEF)  ")});
    add(P, {q("alter table Currfac add qty MYCURR default 0 not null"),
            q("alter table configs add pointqty MYCURR"), q("alter table configs add pointoutqty MYCURR"),
            q("alter table configs add pointoutamount MYCURR")});
    // The foreign key on ITEMS is its own group, so a failure there does not hold back the column
    // additions.
    each(P, {q("ALTER TABLE CURRFAC ADD doprn varchar(5) default 'False' "),
             q("ALTER TABLE CONFIGS ADD LONLY VARCHAR(2) DEFAULT 'EN'"),
             q("ALTER TABLE CURRFAC ADD user_ varchar(30) "),
             q("ALTER TABLE ITEMS ADD CONSTRAINT ITEMSFOREIGNKEY1 FOREIGN KEY (CURRFAC) REFERENCES CURRFAC "
               "(ID) ON "
               "UPDATE CASCADE ON DELETE CASCADE")});
    add(S, {q("alter table user_ add alltable varchar(5) default 'YES' ")});
    add(S, {q("alter table user_ add closetable varchar(5) default 'True' "),
            q("update user_ set closetable='True'")});
    add(S, {q("alter table CONTACTDET add currfac integer")});
    // Printer names may be folders that receive PDF files: as wide as in a
    // fresh database.
    each(P, {q("ALTER TABLE configs ADD PointAmount MYCURR  "),
             q("ALTER TABLE configs ADD ftpauto varchar(5) default 'NONE' "),
             q("ALTER TABLE configs ADD pinvoice varchar(250)  ")});
    add(P, {q("ALTER TABLE configs ADD mycom integer  "), q("update configs set mycom=1")});
    each(P, {q("ALTER TABLE configs ADD closingrest varchar(5) Default 'False'  "),
             q("ALTER TABLE configs ADD attention varchar(20) Default 'posmodule.pos'  "),
             q("ALTER TABLE configs ADD falet varchar(5) Default 'False'  "),
             q("ALTER TABLE configs ADD discounttype integer default 0  "),
             q("ALTER TABLE configs ADD checkqty varchar(3)  "),
             q("ALTER TABLE configs ADD orderchef varchar(250)  "),
             q("ALTER TABLE configs ADD mob integer default 0  ")});
    // CREATE OR ALTER also succeeds when the procedure exists, so this group replaces GETNEXTC on
    // each run and counts as done.
    add(P, {replacing(pos(q("PROCEDURE"), q("GETNEXTC")))});
    each(P, {q("ALTER TABLE configs ADD miltiprice integer default 0  "),
             q("ALTER TABLE configs ADD touchnoprn varchar(5) default 'NO' "),
             q("CREATE ASCENDING INDEX ITEMSINDEX3 ON ITEMS (ITEM)"),
             q("ALTER TABLE configs ADD MINUSQTY varchar(5) default 'NO' "),
             q("ALTER TABLE configs ADD fractionprice varchar(5) default 'NO' "),
             q("ALTER TABLE configs ADD byitem varchar(5) default 'NO' ")});
    add(P, {q("ALTER TABLE configs ADD CAFETERIA varchar(250)  "),
            q("ALTER TABLE configs ADD PATESSERIE varchar(250)  "),
            q("ALTER TABLE configs ADD PIZZA varchar(250)  "),
            q("ALTER TABLE configs ADD SHISHAZ varchar(250)  ")});
    add(P, {q("ALTER TABLE CURRFAC ADD paid varchar(5) default 'False' ")});
    add(P, {billTotalsProcedure()});
    add(S, {replacing(backOffice(q("TRIGGER"), q("CONTACTLISTTRIGGER3"))),
            replacing(backOffice(q("TRIGGER"), q("CONTACTLISTTRIGGER4")))});
    add(P, {postingProcedure()});
    each(S,
         {q("alter table CONTACTLIST add cradno varchar(20)"),
          q("alter table CONTACTLIST add pointin mycurr"), q("alter table CONTACTLIST add pointout mycurr"),
          q("alter table CONTACTLIST add balance mycurr"), q("alter table CONTACTLIST add total mycurr")});
    // The table, its key and its index are separate groups, so the key and index are still tried
    // when CONTACTDET already exists.
    add(S, {tableWithoutKey(backOffice(q("TABLE"), q("CONTACTDET")))});
    add(S, {q("ALTER TABLE CONTACTDET  ADD CONSTRAINT CONTACTDETPRIMARYKEY1  PRIMARY KEY (ID)")});
    add(S, {q("CREATE ASCENDING INDEX CONTACTDETINDEX1 ON CONTACTDET (MID)")});
    add(S, {replacing(backOffice(q("TRIGGER"), q("CONTACTDETTRIGGER1"))),
            replacing(backOffice(q("TRIGGER"), q("CONTACTDETTRIGGER2"))),
            replacing(backOffice(q("TRIGGER"), q("CONTACTDETTRIGGER3")))});
    add(S, {q("alter table CONTACTDET add currfac integer")});
    // Runs DOCHECK after the groups above have installed it and added the columns it may use.
    add(P, {q("execute procedure DOCHECK")});
    each(P, {q("ALTER TABLE INVOICE2  ADD CONSTRAINT INVOICE2PRIMARYKEY1  PRIMARY KEY (ID)"),
             q("ALTER TABLE ITEMS2  ADD CONSTRAINT ITEMS2PRIMARYKEY1  PRIMARY KEY (ID)"),
             q("ALTER TABLE ITEMS3   ADD CONSTRAINT ITEMS3PRIMARYKEY1   PRIMARY KEY (ID)")});
    each(P, {q("ALTER TABLE configs ADD myprn varchar(3)   "),
             q("ALTER TABLE configs ADD mizaneno integer  "), q("ALTER TABLE configs ADD rounding integer  "),
             q("alter table configs add postoush varchar(5) default 'True'"),
             q("alter table configs add extyesno varchar(3) default 'NO'"),
             q("alter table configs add whereis integer"), q("alter table configs add catcol integer"),
             q("alter table configs add perce integer")});
    add(P,
        {q("alter table configs add price integer"), q("alter table configs add KITCHEN varchar(250)"),
         q("alter table configs add BAR varchar(250)"), q("alter table configs add COCKTAIL varchar(250)"),
         q("alter table configs add FASTFOOD varchar(250)"), q("alter table configs add OVEN varchar(250)"),
         q("alter table configs add BOUCHERY varchar(250)"),
         q("alter table configs add SNACK varchar(250)")});
    add(P, {q("alter table configs add mydel integer")});
    add(P, {q("alter table configs add trserver varchar(5) default 'True'"),
            q("alter table configs add mymin integer"), q("alter table configs add mycolor integer")});
    add(P, {q("alter table currfac add sdisc MYCURR default 0 not null")});
    add(P, {q("alter table ITEMS add MYPRN VARCHAR(10)"), q("alter table ITEMS2 add MYPRN VARCHAR(10)")});
    add(P, {q("alter table ITEMS add EXTYESNO INTEGER DEFAULT 0"),
            q("alter table ITEMS2 add EXTYESNO INTEGER DEFAULT 0")});
    add(P, {q("alter table ITEMS3 add MYPRN VARCHAR(10)"),
            q("alter table ITEMS3 add EXTYESNO INTEGER DEFAULT 0")});
    // A line's FIDATE is its time of day.
    add(P, {q("alter table ITEMS add fidate time"), q("alter table ITEMS2 add fidate time"),
            q("alter table ITEMS3 add fidate time")});
    each(P, {q("alter table barcodes add  mysize varchar(40)"), q("alter table barcodes add  expdate date")});
    add(P, {q("CREATE ASCENDING INDEX STOCKINDEX22 ON STOCK (STYPE)"),
            q("CREATE ASCENDING INDEX STOCKINDEX33 ON STOCK (WHEREIS)")});
    // The stock search steps keep their own targets and are appended in their own order.
    for (const Group& s : stockSearchGroups()) add(s.target, s.chain);
    // Which hotel charge row each bill charged to a room wrote.
    add(P, {pos(q("TABLE"), q("ROOMCHARGE"))});
    // The back office's record of the invoices it has processed.
    add(S, {backOffice(q("TABLE"), q("TILLDOINV"))});
    // The record of each close, which the old Z report reads.
    add(P,
        {pos(q("TABLE"), q("CLOSEDDAYS")), q("CREATE ASCENDING INDEX CLOSEDDAYSINDEX1 ON CLOSEDDAYS (MID)")});
    add(P, {q("CREATE ASCENDING INDEX ITEMS3INDEX3 ON ITEMS3 (MID)")});
    // The posting rows already exported.
    add(P, {pos(q("TABLE"), q("EXPORTEDPOSTINGS"))});
    return g;
}

std::vector<Group> settingsPatches() {
    auto q = [](const char* s) { return QString::fromUtf8(s); };
    // Column additions to CONFIGS, each its own group except jobid and departid, which form one
    // chain.
    return {{Target::Pos, {q("ALTER TABLE configs ADD displayset varchar(30) ")}},
            {Target::Pos, {q("ALTER TABLE configs ADD overprice MYCURR ")}},
            {Target::Pos, {q("ALTER TABLE configs ADD vornix varchar(5) ")}},
            {Target::Pos, {q("ALTER TABLE configs ADD weightport integer default 0 ")}},
            {Target::Pos, {q("ALTER TABLE configs ADD freebyqty integer ")}},
            {Target::Pos,
             {q("alter table configs add jobid integer"), q("alter table configs add departid integer")}}};
}

// Without a server connection, each server group counts as one failure with its remaining
// statements skipped: a group of 3 adds failed 1, skipped 2, as if its first statement had failed.
// POS groups still run.
Report run(db::Connection& posDb, db::Connection* server) {
    Report report;
    for (const Group& group : groups()) {
        if (group.target == Target::Server && !server) {
            report.failed += 1;
            report.skipped += int(group.chain.size()) - 1;
            continue;
        }
        runChain(group.target == Target::Pos ? posDb : *server, group.chain, &report);
    }
    return report;
}

}  // namespace upgrade
