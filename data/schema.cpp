/*
 * Builds the program's databases from SQL scripts linked into it as character arrays. The script
 * getters wrap those arrays as text, statements cuts a script into statements at lines holding
 * only "^", and runScript executes them one by one. createPosDatabase and createBackOfficeDatabase
 * make a new Firebird file, run the matching script and insert the starting rows. The local script
 * instead gives one SQLite file per CREATE TABLE statement, named after its table. runScript,
 * localTableFiles and createLocalTables all go through statements, so a change to its splitting
 * rules changes what each of them executes.
 */
#include "data/schema.h"

#include <QDir>
#include <QRegularExpression>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"

namespace schema::detail {
// Defined in the source generated from data/schema/*.sql at build time.
extern const char kPosScript[];
extern const char kBackOfficeScript[];
extern const char kLocalScript[];
}  // namespace schema::detail

namespace schema {

// The array is read as NUL-terminated UTF-8 text.
QString posScript() {
    return QString::fromUtf8(detail::kPosScript);
}
QString backOfficeScript() {
    return QString::fromUtf8(detail::kBackOfficeScript);
}
QString localScript() {
    return QString::fromUtf8(detail::kLocalScript);
}

QStringList statements(const QString& scriptText) {
    QStringList result;
    QStringList current;
    // Closes the statement gathered so far. A block that is empty after trimming, such as two "^"
    // lines in a row, is dropped rather than passed on as an empty statement.
    auto finish = [&] {
        QString text = current.join(QLatin1Char('\n')).trimmed();
        if (!text.isEmpty()) result << text;
        current.clear();
    };
    const QStringList lines = scriptText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A script saved with CRLF endings leaves a \r on each line after splitting on \n.
        // Chopping it keeps the \r out of the statement text.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed == QLatin1String("^")) {
            finish();
            continue;
        }
        // Comments and blank lines before a statement belong to no statement.
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) continue;
        // Once a statement has started, blank and comment lines are kept untrimmed, so the layout
        // and comments of PSQL bodies survive.
        current << line;
    }
    // A last statement with no closing "^" line is still returned.
    finish();
    return result;
}

// Statements run in script order. On the first failure the error is rethrown with the statement's
// first 200 characters added to the message, the sqlcode and engine code are kept, and the
// remaining statements are not run.
void runScript(db::Connection& connection, const QString& scriptText) {
    for (const QString& statement : statements(scriptText)) {
        try {
            connection.exec(statement);
        } catch (const db::Error& e) {
            throw db::Error(e.message() + QStringLiteral("\nin: ") + statement.left(200), e.sqlcode(),
                            e.engineCode());
        }
    }
}

namespace {

// Currency 1 "LL" has rate 1. Currency 2 "US$" gets secondRate in both CURRVAL and CURRVAL2. Both
// callers here pass 1.
void insertCurrencies(db::Connection& c, Money secondRate) {
    const QString sql = QStringLiteral(
        "INSERT INTO CURR (CURRID, CURRNAME, CURRVAL, CURRVAL2, LASTCHANGE) VALUES (?, ?, ?, ?, "
        "CURRENT_DATE)");
    c.exec(sql, {1, QStringLiteral("LL"), Money::fromInt(1), Money::fromInt(1)});
    c.exec(sql, {2, QStringLiteral("US$"), secondRate, secondRate});
}

}  // namespace

// The script must run before the inserts because the inserts need its tables. The connection is
// closed after the currencies are written.
void createPosDatabase(const QString& path) {
    db::FbConnection::createDatabase(path);
    db::FbConnection c(path);
    c.open();
    runScript(c, posScript());
    // The NEXTC counter starts at 1.
    c.exec(QStringLiteral("INSERT INTO NEXTC (NEXT_) VALUES (1)"));
    // A plain till: prices include VAT, price level 1, receipts on, no pole
    // display or scale, the usual cash, sales and VAT accounts.
    c.exec(QStringLiteral(
               "INSERT INTO CONFIGS (ID, CURRVAL, CURRID, CASHNO, SALESNO, SALESVATNO, VATTYPE, SITE, "
               "SN, CASHNAME, MIZANENO, POSBAR, POSTOUCH, JOB, SALESMAN, CONTACT, CATCOL, PRICE, "
               "MYDEL, WHEREIS, PERCE, MIZANEDIGIT, ROUNDING, MYPRN, CHECKQTY, MYCOM, POINTAMOUNT, "
               "POINTQTY, POINTOUTQTY, POINTOUTAMOUNT, GRAMME, OVERPRICE, FREEBYQTY, VORNIX) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {1,
            Money::fromInt(1),
            1,
            QStringLiteral("5301001"),
            QStringLiteral("7001001"),
            QStringLiteral("4431001"),
            QStringLiteral("TTC"),
            QStringLiteral("01"),
            QStringLiteral("001"),
            QStringLiteral("POS 1"),
            7,
            QStringLiteral("True"),
            QStringLiteral("True"),
            0,
            0,
            0,
            3,
            1,
            0,
            0,
            0,
            QStringLiteral("NO"),
            0,
            QStringLiteral("ON"),
            QStringLiteral("NO"),
            0,
            Money(),
            Money(),
            Money(),
            Money(),
            0,
            Money(),
            0,
            QStringLiteral("False")});
    // The till starts with both currencies at rate 1, matching the CURRVAL 1 in the settings row
    // above.
    insertCurrencies(c, Money::fromInt(1));
    c.close();
}

void createBackOfficeDatabase(const QString& path) {
    db::FbConnection::createDatabase(path);
    db::FbConnection c(path);
    c.open();
    runScript(c, backOfficeScript());
    c.exec(QStringLiteral("INSERT INTO CONFIGS (ID, VATTYPE, SITE, FTPDAYS) VALUES (?, ?, ?, ?)"),
           {1, QStringLiteral("TTC"), QStringLiteral("01"), 7});
    // The back office gets NEXTR starting at 1, where the till gets NEXTC.
    c.exec(QStringLiteral("INSERT INTO NEXTR (NEXT_) VALUES (1)"));
    insertCurrencies(c, Money::fromInt(1));
    c.close();
}

namespace {

// The table a CREATE TABLE statement creates.
QString createdTable(const QString& statement) {
    // The name is the first run of word characters after CREATE TABLE. A quoted name does not
    // match and yields an empty string, so callers skip that statement.
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Walks the same statements as createLocalTables and names each file table + ".db", so both agree
// on order and file names.
QStringList localTableFiles() {
    QStringList files;
    for (const QString& statement : statements(localScript())) {
        const QString table = createdTable(statement);
        if (!table.isEmpty()) files << table + QStringLiteral(".db");
    }
    return files;
}

void createLocalTables(const QString& folder) {
    // mkpath also creates missing parent folders. Each table then gets its own connection on
    // folder/table.db.
    QDir().mkpath(folder);
    for (const QString& statement : statements(localScript())) {
        const QString table = createdTable(statement);
        if (table.isEmpty()) continue;
        db::SqliteConnection c(QDir(folder).filePath(table + QStringLiteral(".db")));
        if (!c.isOpen()) c.open();
        // The existence check lets the function run again on the same folder. A table already
        // present keeps its own columns, even if the script's definition differs.
        if (!c.tableExists(table)) c.exec(statement);
        c.close();
    }
}

}  // namespace schema
