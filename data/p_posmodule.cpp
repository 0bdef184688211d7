/*
 * Holds the till's data module. It builds every dataset up front and owns the POS Firebird
 * connection, the two optional back-office connections and one SQLite connection per local file;
 * it also wires the bill, line, day-header and settings events. DataModuleCreate drives start-up
 * in a fixed order: it reads the till's configuration and database names, attaches the POS
 * database and patches its schema, opens the settings and local tables, logs the user in by
 * keypad, and finally writes the day header under a lock-wait retry. Bills take their numbers from
 * the NEXTC row, while lines and day headers take theirs from prepared procedures. Most stamped
 * fields come from the CONFIGS row through setting(). DataModuleDestroy cancels open edits, closes
 * everything and copies the working folder's database to a file chosen by the day.
 */
#include "data/p_posmodule.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTime>

#include "data/db/fbconnection.h"
#include "data/db/fbenv.h"
#include "data/db/sqliteconnection.h"
#include "data/linearith.h"
#include "data/moduleevents.h"
#include "data/upgrade.h"
#include "data/users.h"
#include "platform/dateformat.h"
#include "platform/dialogs.h"
#include "platform/filecopy.h"
#include "platform/outcome.h"
#include "platform/paths.h"
#include "platform/tillconfig.h"

using db::Type;
using db::Value;

// Points at the first module constructed and is cleared when that module is destroyed; modules
// constructed later leave it alone.
Tposmodule* posmodule = nullptr;

namespace {

// How long a new bill waits for its number while another till takes one.
constexpr int kNumberingWaitMs = 3000;

// Title of start-up failures that sends the user to the upgrade and maintenance tools. A lock
// conflict on the day header uses its own title instead.
const QString kStartFailure = QStringLiteral("Execute Upgrade to 2018 && Database maintenance");

// The day header: seconds each write waits for another till's, and writes
// tried before the start gives up.
constexpr int kDayHeaderWaitSeconds = 5;
// With 5-second lock waits and 3 attempts, a till gives up on the day header after about 15
// seconds of waiting plus the time of its writes.
constexpr int kDayHeaderAttempts = 3;

// Runs one start-up step; a failure that does not name `subject` (the file
// or database the step works on) is given its name.
template <class F>
void startStep(const QString& subject, F&& step) {
    // Only the message text is checked. A failure "lock conflict" on subject "pos.gdb" is rethrown
    // as "pos.gdb: lock conflict", while one that already contains "pos.gdb" is rethrown
    // unchanged. The rewritten error is a std::runtime_error, so it is no longer a db::Error.
    try {
        step();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        if (error.contains(subject)) throw;
        throw std::runtime_error((subject + QStringLiteral(": ") + error).toStdString());
    }
}

// A Firebird target as written in an ip file: "host:path" and
// "host/port:path" go to a server, anything else is a local file.
QString firebirdTarget(const QString& name) {
    const QString n = name.trimmed();
    // A colon past the second character marks a server: "srv:d:\data\pos.gdb" and
    // "srv/3050:pos.gdb" are returned trimmed. "C:\pos.gdb" is a drive and "pos.gdb" has no colon,
    // so both go through mapLocalPath. A colon in second place without a slash after it, as in
    // "a:pos", is also local.
    const int colon = n.indexOf(u':');
    const bool windowsDrive = colon == 1 && n.size() > 2 && (n[2] == u'\\' || n[2] == u'/');
    if (colon > 1 && !windowsDrive) return n;  // a server
    return platform::mapLocalPath(n);
}

}  // namespace

Tposmodule::Tposmodule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("posmodule"));
    // The datasets must exist before the line arithmetic and the module events attach to them.
    // installModuleEvents runs last, so its chained handlers follow the line arithmetic's.
    buildDatasets();
    installLineArithmetic(*this);
    installModuleEvents(*this);
    if (!posmodule) posmodule = this;
}

Tposmodule::~Tposmodule() {
    // DataModuleDestroy's own flag makes a second call return at once, so an earlier explicit call
    // is not repeated here.
    DataModuleDestroy();
    if (posmodule == this) posmodule = nullptr;
}

// ---------------------------------------------------------------------------
// Datasets

Dataset* Tposmodule::makeQuery(const QString& name, db::Connection* c, const QStringList& sql) {
    // The module is the QObject parent, so the dataset is deleted with the module and is found by
    // the findChildren loops that connect, cancel and close.
    auto* ds = new Dataset(name, this);
    ds->setConnection(c);
    ds->setSql(sql);
    return ds;
}

Dataset* Tposmodule::makeTable(const QString& name, db::Connection* c, const QString& table) {
    auto* ds = new Dataset(name, this);
    ds->setConnection(c);
    ds->setTableName(table);
    return ds;
}

Dataset* Tposmodule::makeLocal(const QString& name, const QString& fileName) {
    auto* ds = new Dataset(name, this);
    // A local dataset gets no connection here. Its file is recorded in localFiles_ and bound later
    // by openLocal, and its table name is the file name without the last extension: "user_.db"
    // gives "user_".
    ds->setTableName(QFileInfo(fileName).completeBaseName());
    localFiles_[ds] = fileName;
    return ds;
}

void Tposmodule::buildDatasets() {
    // The POS connection object exists from the start (not attached), so
    // every dataset can name it.
    pos_ = makeFirebird(posName_);
    db::Connection* p = pos_.get();

    invoice = makeQuery(QStringLiteral("invoice"), p, {QStringLiteral("select * from invoice ")});
    invoice->onNewRecord = [this](Dataset& d) { invoiceNewRecord(d); };
    invoice->beforePost = [this](Dataset& d) { invoiceBeforePost(d); };
    invoice->afterPost = [this](Dataset& d) { invoiceAfterPost(d); };

    CURRFAC = makeQuery(QStringLiteral("CURRFAC"), p,
                        {QStringLiteral("select * from currfac"), QString(), QStringLiteral("order by id")});
    CURRFAC->setKeyFields({QStringLiteral("ID")});
    CURRFAC->onNewRecord = [this](Dataset& d) { CURRFACNewRecord(d); };
    CURRFAC->beforeInsert = [this](Dataset& d) { CURRFACBeforeInsert(d); };
    CURRFAC->beforePost = [this](Dataset& d) { CURRFACBeforePost(d); };
    CURRFAC->afterPost = [this](Dataset& d) { CURRFACAfterPost(d); };
    CURRFAC->addCalculatedField(QStringLiteral("LONLY"), Type::Text, 200);
    CURRFAC->addCalculatedField(QStringLiteral("us"), Type::Money);
    // The lines follow the bills query: opened with it, closed before it.
    CURRFAC->afterOpen = [this](Dataset&) { items->open(); };
    CURRFAC->beforeClose = [this](Dataset&) { items->close(); };

    items = makeTable(QStringLiteral("items"), p, QStringLiteral("ITEMS"));
    items->setKeyFields({QStringLiteral("ID")});
    // Master-detail: items shows only the lines whose CURRFAC equals the current bill's ID, and it
    // follows the bill as the bill moves.
    items->setMaster(CURRFAC, {QStringLiteral("ID")}, {QStringLiteral("CURRFAC")});
    items->setIndexFieldNames(QStringLiteral("CURRFAC;id"));
    items->onNewRecord = [this](Dataset& d) { itemsNewRecord(d); };
    items->beforePost = [this](Dataset& d) { itemsBeforePost(d); };
    // items is switched to uncached on every open, whereas itemsinfo, CONFIGS, ZALE and EXTCOMP
    // are set up with cached updates.
    items->beforeOpen = [](Dataset& d) { d.setCachedUpdates(false); };
    items->addCalculatedField(QStringLiteral("ALLDESCR"), Type::Text, 250);
    items->addCalculatedField(QStringLiteral("US"), Type::Money);
    items->addCalculatedField(QStringLiteral("BARPRN"), Type::Text, 30);

    itemsinfo = makeTable(QStringLiteral("itemsinfo"), p, QStringLiteral("ITEMSINFO"));
    itemsinfo->setKeyFields({QStringLiteral("ID")});
    // itemsinfo follows the current line by ID, one info row per line.
    itemsinfo->setMaster(items, {QStringLiteral("ID")}, {QStringLiteral("ID")});
    itemsinfo->setIndexFieldNames(QStringLiteral("ID"));
    itemsinfo->setCachedUpdates(true);
    itemsinfo->onNewRecord = [this](Dataset& d) { itemsinfoNewRecord(d); };

    CONFIGS = makeTable(QStringLiteral("CONFIGS"), p, QStringLiteral("CONFIGS"));
    CONFIGS->setKeyFields({QStringLiteral("ID")});
    CONFIGS->setCachedUpdates(true);
    CONFIGS->afterOpen = [this](Dataset& d) { CONFIGSAfterOpen(d); };
    CONFIGS->afterClose = [this](Dataset& d) { CONFIGSAfterClose(d); };

    ZALE = makeTable(QStringLiteral("ZALE"), p, QStringLiteral("MYZALE"));
    ZALE->setKeyFields({QStringLiteral("ID")});
    ZALE->setIndexFieldNames(QStringLiteral("ID"));
    ZALE->setCachedUpdates(true);
    EXTCOMP = makeTable(QStringLiteral("EXTCOMP"), p, QStringLiteral("EXTCOMP"));
    EXTCOMP->setKeyFields({QStringLiteral("ID")});
    EXTCOMP->setIndexFieldNames(QStringLiteral("ID"));
    EXTCOMP->setCachedUpdates(true);
    // Every :myitem marker is the same parameter, so one code is matched against the item code and
    // the four barcode columns.
    stock = makeQuery(QStringLiteral("stock"), p,
                      {QStringLiteral("select * from stock"),
                       QStringLiteral("where (item =:myitem) or (barcode1=:myitem) or (barcode2=:myitem) or "
                                      "(barcode3=:myitem) or (barcode4=:myitem) "),
                       QString(), QStringLiteral("order by descr1")});
    locstock = makeQuery(QStringLiteral("locstock"), p,
                         {QStringLiteral("select * from stock"), QStringLiteral("order by item")});
    barcodes =
        makeQuery(QStringLiteral("barcodes"), p,
                  {QStringLiteral("select * from barcodes"), QStringLiteral("where (barcode =:myitem) ")});
    qextcomp = makeQuery(QStringLiteral("qextcomp"), p,
                         {QStringLiteral("select * from extcomp"), QStringLiteral("where code=:mycode")});
    MYSTOCK = makeQuery(
        QStringLiteral("MYSTOCK"), p,
        {QStringLiteral("select ITEM,MAXDISC  from stock"), QStringLiteral("where (item =:myitem) ")});
    tostock = makeTable(QStringLiteral("tostock"), p, QStringLiteral("stock"));
    tobar = makeTable(QStringLiteral("tobar"), p, QStringLiteral("BARCODES"));
    tocurr = makeTable(QStringLiteral("tocurr"), p, QStringLiteral("CURR"));
    todescr = makeTable(QStringLiteral("todescr"), p, QStringLiteral("detdescr"));

    // Local tables live in the working folder and are attached only when opened through openLocal.
    touser = makeLocal(QStringLiteral("touser"), QStringLiteral("user_.db"));
    tosub = makeLocal(QStringLiteral("tosub"), QStringLiteral("sub.db"));
    tocontact = makeLocal(QStringLiteral("tocontact"), QStringLiteral("CONTACTLIST.db"));
    tocontact->beforePost = [](Dataset& d) {
        if (Field* f = d.findField(QStringLiteral("FAX"))) f->setValue(QStringLiteral("-"));
    };
    tocomp = makeLocal(QStringLiteral("tocomp"), QStringLiteral("COMPANY.db"));
    toinfo = makeLocal(QStringLiteral("toinfo"), QStringLiteral("itinfo.db"));
    TOSITES = makeLocal(QStringLiteral("TOSITES"), QStringLiteral("SITES.db"));
    toassem = makeLocal(QStringLiteral("toassem"), QStringLiteral("formula.db"));
    Tocards = makeLocal(QStringLiteral("Tocards"), QStringLiteral("cards.db"));
    tel = makeLocal(QStringLiteral("tel"), QStringLiteral("tel.db"));
    // qitinfo and formula are queries on local files: they get SQL and a localFiles_ entry, but no
    // connection until one is set.
    qitinfo = new Dataset(QStringLiteral("qitinfo"), this);
    qitinfo->setSql({QStringLiteral("select * from itinfo"), QStringLiteral("where sid=:myitem")});
    localFiles_[qitinfo] = QStringLiteral("itinfo.db");
    formula = new Dataset(QStringLiteral("formula"), this);
    formula->setSql({QStringLiteral("select * from formula"), QStringLiteral("where mitem=:myitem")});
    localFiles_[formula] = QStringLiteral("formula.db");

    // Their fields and events come with installModuleEvents().
    MYTEL = new Dataset(QStringLiteral("MYTEL"), this);
    MYTEL->setMemory();
    sttmp = new Dataset(QStringLiteral("sttmp"), this);
    sttmp->setMemory();
}

// ---------------------------------------------------------------------------
// Connections

db::Connection& Tposmodule::pos() {
    // pos_ exists from buildDatasets on but is not necessarily attached; posConnected tells.
    return *pos_;
}

bool Tposmodule::posConnected() const {
    return pos_ && pos_->isOpen();
}

db::Connection& Tposmodule::server() {
    // The connection is created on first use from ip.txt's name and reattached whenever it is
    // closed, and every new attachment runs onAttached. An empty name throws before any attempt.
    if (!server_) {
        if (serverName_.isEmpty()) throw db::Error(QStringLiteral("No back-office database is set (ip.txt)"));
        server_ = makeFirebird(serverName_);
    }
    if (!server_->isOpen()) {
        server_->open();
        if (onAttached) onAttached();
    }
    return *server_;
}

db::Connection& Tposmodule::server2() {
    // Same as server() for the second back office, named in ipm.txt.
    if (!server2_) {
        if (server2Name_.isEmpty())
            throw db::Error(QStringLiteral("No second back-office database is set (ipm.txt)"));
        server2_ = makeFirebird(server2Name_);
    }
    if (!server2_->isOpen()) {
        server2_->open();
        if (onAttached) onAttached();
    }
    return *server2_;
}

db::Connection& Tposmodule::local(const QString& fileName) {
    const QString path = platform::localFile(fileName);
    // Connections are keyed by absolute path, so two spellings of one file share one connection. A
    // connection stays in the map for later calls and is reopened if closed.
    const QString key = QFileInfo(path).absoluteFilePath();
    auto& c = locals_[key];
    if (!c) {
        // A missing local table is an error, never an empty new file.
        if (!QFileInfo::exists(path))
            throw db::Error(
                QStringLiteral("Local table %1 is missing from %2").arg(fileName, platform::workingFolder()));
        c = std::make_unique<db::SqliteConnection>(path);
    }
    if (!c->isOpen()) c->open();
    return *c;
}

void Tposmodule::openLocal(Dataset* ds) {
    // localFiles_.at throws for a dataset without a local file, so only datasets made by makeLocal
    // or given an entry may be passed here.
    ds->setConnection(&local(localFiles_.at(ds)));
    ds->open();
}

void Tposmodule::disconnectPos() {
    // Only datasets on the current pos_ are closed; local and memory datasets stay open.
    for (Dataset* ds : findChildren<Dataset*>()) {
        if (ds->connection() == pos_.get()) ds->close();
    }
    if (pos_ && pos_->isOpen()) pos_->close();
}

void Tposmodule::disconnectServers() {
    if (server_ && server_->isOpen()) server_->close();
    if (server2_ && server2_->isOpen()) server2_->close();
}

std::unique_ptr<db::FbConnection> Tposmodule::makeFirebird(const QString& name) const {
    auto c = std::make_unique<db::FbConnection>(firebirdTarget(name), kDatabaseUser, databasePassword_);
    c->setConnectTimeout(connectTimeout_);
    return c;
}

void Tposmodule::posBeforeConnect() {
    // Lock files of another database engine are deleted from the working folder before each
    // attach; a removal that fails is ignored.
    for (const char* lock : {"PDOXUSRS.LCK", "PDOXUSRS.NET", "PARADOX.LCK"})
        QFile::remove(platform::localFile(QString::fromLatin1(lock)));
    // When ip2.txt is present, its first line becomes the POS database name for this attach and
    // later ones.
    if (QFileInfo::exists(platform::localFile(QStringLiteral("ip2.txt"))))
        posName_ = platform::readFirstLine(QStringLiteral("ip2.txt"));
}

void Tposmodule::connectPos() {
    // The old connection's datasets are closed first, since replacing pos_ destroys the object
    // they point at.
    disconnectPos();
    posBeforeConnect();
    db::prepareEmbeddedEngine();
    pos_ = makeFirebird(posName_);
    // Every dataset that is neither local nor in memory moves to the new connection, so none keeps
    // a pointer to the deleted one.
    for (Dataset* ds : findChildren<Dataset*>()) {
        if (!localFiles_.count(ds) && ds->kind() != Dataset::Kind::Memory) ds->setConnection(pos_.get());
    }
    // A failed open throws before onAttached; onAttached runs after each successful attach.
    pos_->open();
    if (onAttached) onAttached();
}

Value Tposmodule::runProcedure(const QString& name, bool readsOnly) {
    // The numbering procedures run for every line: keep them prepared.
    // They only advance a generator and can run in a read-only transaction.
    if (procedureConnection_ != pos_.get()) {
        // Prepared statements belong to one connection. After connectPos has replaced pos_, the
        // cache is emptied and each statement is prepared again on its first use.
        procedures_.clear();
        procedureConnection_ = pos_.get();
    }
    auto& st = procedures_[name];
    if (!st) {
        st = pos().prepare(QStringLiteral("execute procedure ") + name);
        st->setReadOnly(readsOnly);
    }
    st->execute();
    // The result is the first column of the first row; with no row it is a default Value. reset()
    // leaves the statement ready for the next call.
    const Value v = st->fetch() ? st->value(0) : Value();
    st->reset();
    return v;
}

int Tposmodule::GETNEXTC() {
    // The bill counter is one row: while another till takes its number the
    // row is locked, so try again for a short while before giving up. The
    // row is updated before its number is read: read first (as the
    // procedure does), two tills could both read a number while one of them
    // commits, and hand out the same bill number.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            // NEXT_ at 41 gives this bill 41 and leaves 42 for the next bill.
            return int(pos()
                           .scalar(QStringLiteral("update NEXTC set NEXT_ = NEXT_ + 1 returning old.NEXT_"))
                           .toInt());
        } catch (const db::Error& e) {
            // A lock conflict is retried every 20 ms until 3 seconds have passed, and the conflict
            // is then thrown. Any other error is thrown at once.
            if (!e.isLockConflict() || waited.elapsed() >= kNumberingWaitMs) throw;
        }
        QThread::msleep(20);
    }
}
int Tposmodule::GETITEMS() {
    // GETITEMS numbers new lines and sttmp rows; GETFNO gives the middle part of a new day
    // header's ID.
    return int(runProcedure(QStringLiteral("GETITEMS"), true).toInt());
}
QString Tposmodule::GETFNO() {
    return runProcedure(QStringLiteral("GETFNO"), true).toString();
}

QString Tposmodule::setting(const QString& column) const {
    // With CONFIGS closed or a column missing, a setting reads as empty text, 0 or a default
    // Money, never as an error. Callers that need the value open CONFIGS first, as
    // fromstockBeforeOpen does.
    if (!CONFIGS->isActive()) return QString();
    const Field* f = CONFIGS->findField(column);
    return f ? f->asString() : QString();
}

int Tposmodule::settingInt(const QString& column) const {
    if (!CONFIGS->isActive()) return 0;
    const Field* f = CONFIGS->findField(column);
    return f ? int(f->asInt()) : 0;
}

Money Tposmodule::settingMoney(const QString& column) const {
    if (!CONFIGS->isActive()) return Money();
    const Field* f = CONFIGS->findField(column);
    return f ? f->asMoney() : Money();
}

// ---------------------------------------------------------------------------
// Start-up

void Tposmodule::applySettingsPatches() {
    // The settings patches run in their listed order, and the stored procedures are refreshed
    // afterwards. All of this happens before DataModuleCreate opens CONFIGS.
    for (const upgrade::Group& patch : upgrade::settingsPatches()) upgrade::runChain(pos(), patch.chain);
    upgrade::refreshProcedures(pos());

    // Which till works on a bill, in databases made before it was kept.
    bool held = false;
    // The column look-up ignores case. When HELDBY already exists nothing is altered; a failing
    // ALTER is only logged, and the start goes on.
    for (const db::ColumnInfo& c : pos().tableColumns(QStringLiteral("CURRFAC")))
        held = held || c.name.compare(QLatin1String("HELDBY"), Qt::CaseInsensitive) == 0;
    if (!held) {
        try {
            pos().exec(QStringLiteral("ALTER TABLE CURRFAC ADD HELDBY INTEGER"));
        } catch (const std::exception& e) {
            qWarning() << "bill column HELDBY could not be added:" << e.what();
        }
    }
    addExternalCompanyKey();

    // A line never stands without its bill; older databases learn it too
    // when none of their lines lacks one (such lines are left for the
    // database tools, never dropped here).
    for (const db::ColumnInfo& c : pos().tableColumns(QStringLiteral("ITEMS"))) {
        // Only a nullable CURRFAC column is looked at, so a database that already has the
        // constraint skips the count.
        if (c.name.compare(QLatin1String("CURRFAC"), Qt::CaseInsensitive) != 0 || !c.nullable) continue;
        try {
            if (pos().scalar(QStringLiteral("select count(*) from ITEMS where CURRFAC is null")).toInt() == 0)
                pos().exec(QStringLiteral("ALTER TABLE ITEMS ALTER CURRFAC SET NOT NULL"));
            else
                qWarning() << "lines without a bill are in the database: ITEMS.CURRFAC stays nullable";
        } catch (const std::exception& e) {
            qWarning() << "ITEMS.CURRFAC could not be made NOT NULL:" << e.what();
        }
    }
}

void Tposmodule::addExternalCompanyKey() {
    // The external-company editor keeps its changes by row key; databases
    // made before the key was kept get one, their rows numbered. Each
    // statement commits on its own: Firebird makes a column NOT NULL only
    // once its values are committed.
    bool keyed = false;
    for (const db::ColumnInfo& c : pos().tableColumns(QStringLiteral("EXTCOMP")))
        keyed = keyed || c.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    if (keyed) return;
    // The steps add the column, number the existing rows from the sequence, forbid nulls, make ID
    // the key, and then let a trigger number new rows. The first step that fails stops the rest
    // and is logged. A later start skips the chain whenever ID exists.
    const QStringList steps = {
        QStringLiteral("ALTER TABLE EXTCOMP ADD ID INTEGER"),
        QStringLiteral("CREATE SEQUENCE EXTCOMP_ID"),
        QStringLiteral("UPDATE EXTCOMP SET ID = NEXT VALUE FOR EXTCOMP_ID WHERE ID IS NULL"),
        QStringLiteral("ALTER TABLE EXTCOMP ALTER ID SET NOT NULL"),
        QStringLiteral("ALTER TABLE EXTCOMP ADD CONSTRAINT EXTCOMPKEY PRIMARY KEY (ID)"),
        QStringLiteral("CREATE TRIGGER EXTCOMP_NEWID FOR EXTCOMP BEFORE INSERT AS BEGIN "
                       "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR EXTCOMP_ID; END")};
    for (const QString& sql : steps) {
        try {
            pos().exec(sql);
        } catch (const std::exception& e) {
            qWarning() << "external companies' key could not be added:" << e.what();
            return;
        }
    }
}

QString Tposmodule::findUserByPassword(const QString& typed) {
    return users::findUser(*touser, typed);
}

bool Tposmodule::logIn() {
    try {
        for (;;) {
            // The loop goes on until a password matches a user, and a wrong password simply asks
            // again. An empty result, meaning the keypad was dismissed, ends the program.
            const auto typed = ui::dialogs().keypad();
            if (!typed) {
                requestTerminate();
                return false;
            }
            const QString name = findUserByPassword(*typed);
            if (!name.isEmpty()) {
                CurrentUserName = name;
                return true;
            }
        }
    } catch (const std::exception& e) {
        // A failure to read the users also ends the program, after its message.
        ui::show(Outcome::failed(QStringLiteral("The users could not be read."), e));
        requestTerminate();
        return false;
    }
}

Money Tposmodule::secondCurrency(const QString& column) {
    // The second currency is always CURRID 2; without that row the rate is 0.
    if (!tocurr->isActive()) tocurr->open();
    // locate makes CURRID 2 tocurr's current row. Without that row the result is Money(), not an
    // error.
    if (!tocurr->locate(QStringLiteral("currid"), Value(2))) return Money();
    return tocurr->fieldByName(column).asMoney();
}

void Tposmodule::editDayHeader() {
    // An empty day-header table gets a new row, filled by invoiceNewRecord. Otherwise the current
    // row is edited to today's date, the first currency and the till's settings. On post,
    // invoiceBeforePost stamps the settings again either way.
    invoice->open();
    if (invoice->isEmpty()) {
        invoice->append();
    } else {
        invoice->edit();
        const QDate day = today();
        (*invoice)[QStringLiteral("FTYPE")].setValue(1);
        (*invoice)[QStringLiteral("CURRID")].setValue(1);
        (*invoice)[QStringLiteral("CURRVAL")].setValue(Money::fromInt(1));
        (*invoice)[QStringLiteral("FDATE")].setValue(day);
        (*invoice)[QStringLiteral("FIDATE")].setValue(day);
        (*invoice)[QStringLiteral("YESNO")].setValue(QStringLiteral("ALL"));
        (*invoice)[QStringLiteral("SID")].setValue(setting(QStringLiteral("CASHNO")));
        (*invoice)[QStringLiteral("SSID")].setValue(setting(QStringLiteral("SALESNO")));
        (*invoice)[QStringLiteral("VATSID")].setValue(setting(QStringLiteral("SALESVATNO")));
        (*invoice)[QStringLiteral("SITE")].setValue(setting(QStringLiteral("SITE")));
        (*invoice)[QStringLiteral("USER_")].setValue(stampedUserName());
    }
    // SecondCurrencyRate is taken again at every day-header setup, from tocurr's CURRVAL.
    SecondCurrencyRate = secondCurrency(QStringLiteral("CURRVAL"));
    invoice->post();
}

void Tposmodule::setUpDayHeader() {
    // Every till writes the day header at its start, so tills started
    // together meet on that row: each waits for the others, and when the row
    // changed under it meanwhile it reads the row again and writes once more.
    db::TransactionOptions wait;
    wait.lockTimeoutSeconds = kDayHeaderWaitSeconds;
    for (int attempt = 1;; ++attempt) {
        try {
            db::inTransaction(pos(), wait, [&] {
                editDayHeader();
                // The header is read again after its post: every row is
                // fetched before the transaction that reads it ends.
                invoice->last();
                // Moving to the last row fetches every row; first then returns to the header row.
                invoice->first();
            });
            return;
        } catch (const db::Error& e) {
            // On any db::Error the pending edit is dropped and the dataset closed, so the next
            // attempt starts from the row as it is now stored. Only lock conflicts are retried,
            // and the third one is thrown.
            invoice->cancel();
            invoice->close();
            if (!e.isLockConflict() || attempt == kDayHeaderAttempts) throw;
            qWarning().noquote() << "the day header is held by another till; trying again:" << e.message();
        }
    }
}

Tposmodule::StartResult Tposmodule::DataModuleCreate() {
    startFailed_ = true;  // until the start has gone through
    if (showSplash) showSplash();
    disconnectPos();
    disconnectServers();
    // Both temp folders are made at each start, and their result is not checked.
    platform::makeFolder(QStringLiteral("D:\\temp"));
    platform::makeFolder(QStringLiteral("C:\\temp"));
    // Each step names what it works on, so the message says what failed.
    const auto localTable = [this](Dataset* ds) {
        startStep(platform::localFile(localFiles_.at(ds)), [&] { openLocal(ds); });
    };
    QString posFile;
    try {
        platform::applyDateFormat();
        const platform::TillConfig config = platform::readTillConfig();
        databasePassword_ = config.databasePassword;
        connectTimeout_ = config.connectTimeoutSeconds;
        // The back-office names are only stored here. Their connections are dropped and made again
        // on first use by server() and server2().
        serverName_ = platform::readFirstLine(QStringLiteral("ip.txt"));
        server2Name_ = platform::readFirstLine(QStringLiteral("ipm.txt"));
        server_.reset();
        server2_.reset();
        posName_ = QStringLiteral("POSLUMERIA.gdb");
        if (QFileInfo::exists(platform::localFile(QStringLiteral("ip2.txt"))))
            posName_ = platform::readFirstLine(QStringLiteral("ip2.txt"));
        // posFile is the name the Firebird layer will attach; every POS step's message names it.
        posFile = db::FbConnection::locate(firebirdTarget(posName_)).attachName;
        startStep(posFile, [&] {
            connectPos();
            applySettingsPatches();
            CONFIGS->open();
            // OVERPRICE is a percentage turned into a fraction: 15 gives 0.15. Closing CONFIGS
            // also closes the display port through CONFIGSAfterClose; both are opened again below.
            myover = settingMoney(QStringLiteral("OVERPRICE")) / Money::fromInt(100);
            CONFIGS->close();
            locstock->open();
        });
        // touser is closed first, so openLocal binds it to its local file and opens it afresh.
        touser->close();
        localTable(touser);
        localTable(tosub);
        localTable(tocontact);
        startStep(posFile, [&] {
            tocurr->open();
            CONFIGS->open();
        });
        localTable(tocomp);
        startStep(posFile, [&] { ZALE->open(); });
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(kStartFailure, e));
        return StartResult::Failed;
    }
    // A cancelled login is a quit, not a failure, so startFailed_ is cleared.
    if (!logIn()) {
        startFailed_ = false;
        return StartResult::Quit;
    }
    try {
        setUpDayHeader();
    } catch (const db::Error& e) {
        // Another till kept the row past every wait: no fault of the
        // database, so the user is not sent to its maintenance.
        if (e.isLockConflict()) {
            ui::show(Outcome::failed(QStringLiteral("The till could not start."), e));
            return StartResult::Failed;
        }
        // Other database errors get the POS file in front unless the message already names it, as
        // startStep does.
        const QString error = e.message();
        ui::show(Outcome::failed(kStartFailure,
                                 error.contains(posFile) ? error : posFile + QStringLiteral(": ") + error));
        return StartResult::Failed;
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(kStartFailure, e));
        return StartResult::Failed;
    }
    if (closeSplash) closeSplash();
    startFailed_ = false;
    return StartResult::Ready;
}

void Tposmodule::cancelEdits() {
    for (Dataset* ds : findChildren<Dataset*>()) {
        if (!ds->isEditing()) continue;
        qWarning() << "ending the till: the unfinished edit of" << ds->objectName() << "is cancelled";
        try {
            ds->cancel();
        } catch (const std::exception& e) {
            qWarning() << "cancelling the edit of" << ds->objectName() << "failed:" << e.what();
        }
    }
}

void Tposmodule::DataModuleDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Whether the POS was attached is read before anything closes; only then is the exit copy
    // made.
    const bool wasConnected = posConnected();
    // Nothing half-entered is saved on the way out.
    cancelEdits();
    // Shutting down: every step runs; a step that fails is logged.
    const auto step = [](const char* what, auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            qWarning("closing the data module, %s: %s", what, e.what());
        }
    };
    // Datasets close first, then the display port, the POS connection, the back offices and, by
    // clearing the map, the local SQLite connections.
    for (Dataset* ds : findChildren<Dataset*>()) step("a dataset", [ds] { ds->close(); });
    ccc.close();
    step("the POS database", [this] { disconnectPos(); });
    step("the back offices", [this] { disconnectServers(); });
    locals_.clear();
    if (!wasConnected) return;
    // Copy only after every attachment to the file is gone, so the copy is
    // a consistent database. The working folder's file is copied even when
    // ip2.txt names another database.
    const QString source = platform::localFile(QStringLiteral("POSLUMERIA.gdb"));
    if (!QFileInfo::exists(source)) return;
    // Odd days of the month write POSLUMERIA.gdbU and even days POSLUMERIA.gdbp: the 15th writes
    // gdbU and the 16th gdbp.
    const QString target =
        platform::mapLocalPath(today().day() % 2 == 1 ? QStringLiteral("c:\\POSLUMERIA.gdbU")
                                                      : QStringLiteral("c:\\POSLUMERIA.gdbp"));
    QString error;
    // A failed folder or copy is only logged, and the exit goes on.
    if (!platform::makeFolder(QFileInfo(target).absolutePath()) ||
        !platform::replaceWithCopy(source, target, &error))
        qWarning().noquote() << "the exit copy" << target << "was not made:" << error;
}

// ---------------------------------------------------------------------------
// Bills

void Tposmodule::CURRFACNewRecord(Dataset& d) {
    // The bill number comes from the NEXTC row. FNO ties the bill to the current day header's ID.
    d[QStringLiteral("ID")].setValue(GETNEXTC());
    d[QStringLiteral("CURRVALLC")].setValue(secondCurrency(QStringLiteral("CURRVAL2")));
    d[QStringLiteral("IACTIVE")].setValue(QStringLiteral("False"));
    d[QStringLiteral("FNO")].setValue((*invoice)[QStringLiteral("ID")].value());
    d[QStringLiteral("CONTACT")].setValue((*invoice)[QStringLiteral("CONTACT")].value());
    // ZALEID comes from the current hall only when ZALE is open and has rows; otherwise it stays
    // unset.
    if (ZALE->isActive() && !ZALE->isEmpty())
        d[QStringLiteral("ZALEID")].setValue((*ZALE)[QStringLiteral("ID")].value());
    d[QStringLiteral("CREATETIME")].setValue(QTime::currentTime());
    d[QStringLiteral("SID")].setValue(setting(QStringLiteral("CASHNO")));
    d[QStringLiteral("USER_")].setValue(stampedUserName());
}

// A new bill belongs to the day header; without one the bill is not begun
// (the error goes to the caller).
void Tposmodule::CURRFACBeforeInsert(Dataset&) {
    // With no day-header row, one is created and posted before the bill row is inserted, so
    // CURRFACNewRecord can copy its ID and CONTACT.
    if (!invoice->isActive()) invoice->open();
    if (invoice->isEmpty()) {
        invoice->append();
        invoice->post();
    }
}

void Tposmodule::CURRFACBeforePost(Dataset& d) {
    Field& sid = d[QStringLiteral("SID")];
    if (sid.asString().isEmpty()) sid.setValue(setting(QStringLiteral("CASHNO")));
    Field& user = d[QStringLiteral("USER_")];
    // USER_ is stamped again at each post while IACTIVE is "False", and also whenever it is empty.
    // CHEF defaults to that user.
    if (d[QStringLiteral("IACTIVE")].asString() == QLatin1String("False") || user.asString().isEmpty())
        user.setValue(stampedUserName());
    Field& chef = d[QStringLiteral("CHEF")];
    if (chef.asString().isEmpty()) chef.setValue(user.value());
}

void Tposmodule::CURRFACAfterPost(Dataset& d) {
    const Value id = d[QStringLiteral("ID")].value();
    // refresh reads the bills again. The current row moves back to the posted bill only when there
    // is more than one row to choose from.
    d.refresh();
    if (d.recordCount() > 1) d.locate(QStringLiteral("id"), id);
}

// ---------------------------------------------------------------------------
// Lines

void Tposmodule::itemsNewRecord(Dataset& d) {
    // The line's ID comes from GETITEMS. MID and FDATE come from the day header; CURRFAC, SID,
    // EXTRANOTE and the starting DISCOUNT come from the current bill.
    d[QStringLiteral("ID")].setValue(GETITEMS());
    d[QStringLiteral("PACK")].setValue(Money::fromInt(1));
    d[QStringLiteral("FRAC")].setValue(Money());
    d[QStringLiteral("MID")].setValue((*invoice)[QStringLiteral("ID")].value());
    d[QStringLiteral("FDATE")].setValue((*invoice)[QStringLiteral("FDATE")].value());
    d[QStringLiteral("DISCOUNT")].setValue((*CURRFAC)[QStringLiteral("SDISC")].value());
    d[QStringLiteral("PRN")].setValue(QStringLiteral("False"));
    d[QStringLiteral("CLC")].setValue(Money());
    d[QStringLiteral("CURRFAC")].setValue((*CURRFAC)[QStringLiteral("ID")].value());
    d[QStringLiteral("SID")].setValue((*CURRFAC)[QStringLiteral("SID")].value());
    d[QStringLiteral("EXTRANOTE")].setValue((*CURRFAC)[QStringLiteral("EXTRANOTE")].value());
    d[QStringLiteral("FIDATE")].setValue(QTime::currentTime());
    d[QStringLiteral("SITE")].setValue(setting(QStringLiteral("SITE")));
}

// A line is written only with its bill: a failure here stops the post.
void Tposmodule::itemsBeforePost(Dataset& d) {
    // CURRFAC and SID are set again from the current bill at each post, so a line always carries
    // the bill it is posted under.
    d[QStringLiteral("CURRFAC")].setValue((*CURRFAC)[QStringLiteral("ID")].value());
    d[QStringLiteral("CONTACT")].setValue(CurrentContactId);
    d[QStringLiteral("SID")].setValue((*CURRFAC)[QStringLiteral("SID")].value());
}

void Tposmodule::itemsinfoNewRecord(Dataset& d) {
    // The info row shares its line's ID, the master-detail key.
    d[QStringLiteral("ID")].setValue((*items)[QStringLiteral("ID")].value());
}

// ---------------------------------------------------------------------------
// Day header

void Tposmodule::invoiceNewRecord(Dataset& d) {
    const QDate day = today();
    // The header ID is "SI", then GETFNO's result, then the till's SN: "12" and "7" give "SI127".
    d[QStringLiteral("ID")].setValue(QStringLiteral("SI") + GETFNO() + setting(QStringLiteral("SN")));
    d[QStringLiteral("FTYPE")].setValue(1);
    d[QStringLiteral("CURRID")].setValue(1);
    d[QStringLiteral("CURRVAL")].setValue(Money::fromInt(1));
    d[QStringLiteral("CURRVALLC")].setValue(secondCurrency(QStringLiteral("CURRVAL2")));
    d[QStringLiteral("FDATE")].setValue(day);
    d[QStringLiteral("FIDATE")].setValue(day);
    d[QStringLiteral("YESNO")].setValue(QStringLiteral("ALL"));
    d[QStringLiteral("SID")].setValue(setting(QStringLiteral("CASHNO")));
    d[QStringLiteral("SSID")].setValue(setting(QStringLiteral("SALESNO")));
    d[QStringLiteral("VATSID")].setValue(setting(QStringLiteral("SALESVATNO")));
    d[QStringLiteral("SITE")].setValue(setting(QStringLiteral("SITE")));
    d[QStringLiteral("JOB")].setValue(settingInt(QStringLiteral("JOB")));
    d[QStringLiteral("SALESMAN")].setValue(settingInt(QStringLiteral("SALESMAN")));
    d[QStringLiteral("CONTACT")].setValue(settingInt(QStringLiteral("CONTACT")));
    d[QStringLiteral("USER_")].setValue(stampedUserName());
}

void Tposmodule::invoiceBeforePost(Dataset& d) {
    // The day header is written only with the till's settings: a failure
    // here stops the post.
    d[QStringLiteral("USER_")].setValue(stampedUserName());
    d[QStringLiteral("SID")].setValue(setting(QStringLiteral("CASHNO")));
    d[QStringLiteral("SSID")].setValue(setting(QStringLiteral("SALESNO")));
    d[QStringLiteral("VATSID")].setValue(setting(QStringLiteral("SALESVATNO")));
    d[QStringLiteral("SITE")].setValue(setting(QStringLiteral("SITE")));
    d[QStringLiteral("FTYPE")].setValue(1);
    d[QStringLiteral("JOB")].setValue(settingInt(QStringLiteral("JOB")));
    d[QStringLiteral("SALESMAN")].setValue(settingInt(QStringLiteral("SALESMAN")));
    d[QStringLiteral("CONTACT")].setValue(settingInt(QStringLiteral("CONTACT")));
    // The second currency's CURRVAL2 is read from tocurr on every post, and a missing CURRID 2 row
    // gives 0.
    d[QStringLiteral("CURRVALLC")].setValue(secondCurrency(QStringLiteral("CURRVAL2")));
}

void Tposmodule::invoiceAfterPost(Dataset& d) {
    // Closing and reopening reloads the header from the database after each post.
    d.close();
    d.open();
}

// ---------------------------------------------------------------------------
// Settings row

void Tposmodule::CONFIGSAfterOpen(Dataset& d) {
    // Without the column the prefix stays as it was.
    if (const Field* mmm = d.findField(QStringLiteral("MMM"))) {
        // An MMM value shorter than two characters, empty included, falls back to "27".
        const QString prefix = mmm->asString();
        ScaleBarcodePrefix = prefix.size() < 2 ? QStringLiteral("27") : prefix;
    }
    const int com = settingInt(QStringLiteral("MYCOM"));
    if (com != 0) {
        // The port runs at 2400 baud only for DISPLAYSET "Baud 2400" and at 9600 for any other
        // value. It is reopened at every CONFIGS open while MYCOM is not 0. A failed open is only
        // logged, and CURRFACTOTALChange then logs its failed writes.
        const int baud = setting(QStringLiteral("DISPLAYSET")) == QLatin1String("Baud 2400") ? 2400 : 9600;
        ccc.close();
        if (!ccc.open(com, baud))
            qWarning() << "pole display port" << com << "not opened:" << ccc.errorString();
    }
}

void Tposmodule::CONFIGSAfterClose(Dataset&) {
    // The display port follows CONFIGS and is closed with it.
    ccc.close();
}
