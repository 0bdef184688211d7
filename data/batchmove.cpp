/*
 * Copies the rows of a Dataset into a table on another connection, either a Firebird database
 * (server or POS) or a local SQLite file, in one of four modes: Copy, Append, Update or
 * AppendUpdate. move opens the target and builds a Mover, inside a transaction when the options
 * ask for one. The Mover matches source fields to target columns, empties or recreates the table
 * for Copy, and prepares its SQL. It then writes the rows one by one, or in EXECUTE BLOCK batches,
 * while counting rows read, rows written and problems. The till's named copy pairs come from a
 * fixed table, and run looks a pair up, builds its source and target, and hands them to move.
 */
#include "data/batchmove.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/db/sqliteconnection.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"

using db::Type;
using db::Value;

namespace batch {

namespace {

// Names come from the databases' own column lists or from code, never from
// typed text. Firebird keeps unquoted names in upper case; SQLite matches
// names without regard to case, quoted or not.
QString quoted(const QString& name, bool upper = true) {
    // Upper case is the default, for Firebird; an embedded double quote is doubled, so ab"c
    // becomes "AB""C".
    QString n = upper ? name.toUpper() : name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

bool isLocal(db::Connection& c) {
    // Whether a connection is SQLite decides the key query, the casing of names, whether blocks
    // are used and whether Copy recreates the table.
    return dynamic_cast<db::SqliteConnection*>(&c) != nullptr;
}

// Returns the key columns in key order, or an empty list when the table has none. Each name is
// trimmed because the Firebird system tables can return names padded with blanks.
QStringList primaryKey(db::Connection& c, const QString& table) {
    QStringList key;
    const char* sql = isLocal(c) ? "select name from pragma_table_info(?) where pk > 0 order by pk"
                                 : "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS rc "
                                   "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                                   "where rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
                                   "rc.RDB$RELATION_NAME = ? order by s.RDB$FIELD_POSITION";
    // Firebird keeps unquoted table names in upper case, so the lookup on the server uses the
    // upper-cased name.
    const QString name = isLocal(c) ? table : table.toUpper();
    for (const auto& row : c.query(QString::fromLatin1(sql), {Value(name)}).rows)
        key << row[0].toString().trimmed();
    return key;
}

// The declared type of a column created by a local copy, read back by the
// SQLite layer as the same type.
QString declaredType(const db::ColumnInfo& c) {
    // For a Money column with no scale, four decimals are used. Text with no length becomes TEXT.
    // Null gives an empty type, which leaves a column definition of just the quoted name.
    switch (c.type) {
        case Type::Int:
            return QStringLiteral("INTEGER");
        case Type::Money:
            return QStringLiteral("NUMERIC(18,%1)").arg(c.scale > 0 ? c.scale : 4);
        case Type::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case Type::Text:
            return c.length > 0 ? QStringLiteral("VARCHAR(%1)").arg(c.length) : QStringLiteral("TEXT");
        case Type::Date:
            return QStringLiteral("DATE");
        case Type::Time:
            return QStringLiteral("TIME");
        case Type::Timestamp:
            return QStringLiteral("TIMESTAMP");
        case Type::Blob:
            return QStringLiteral("BLOB");
        case Type::Null:
            break;
    }
    return QString();
}

// A target column paired with the position of the source field that feeds it.
struct Column {
    int sourceField;  // index of the source field
    QString target;
};

// The source field of every target column written.
QList<Column> resolveColumns(const Dataset& source, db::Connection& target, const QString& table,
                             const Options& o) {
    QList<Column> out;
    // With an explicit map, every source name must exist or the move throws. Target names are not
    // checked here; a wrong one fails when the SQL is prepared or run.
    if (!o.columns.isEmpty()) {
        for (const ColumnMap& c : o.columns) {
            const Field* f = source.findField(c.source);
            if (!f)
                throw std::runtime_error(
                    QStringLiteral("%1 has no column %2").arg(source.name(), c.source).toStdString());
            out.append({f->index(), c.target});
        }
        return out;
    }
    QStringList targetColumns;
    // A Copy into a local table skips the lookup, because that table is rebuilt from the source.
    // In every other case an empty column list means the table is missing.
    if (o.mode != Mode::Copy || !isLocal(target)) {
        for (const auto& c : target.tableColumns(table)) targetColumns << c.name.toUpper();
        if (targetColumns.isEmpty())
            throw std::runtime_error(QStringLiteral("Table %1 does not exist").arg(table).toStdString());
    }
    for (const auto& f : source.fields()) {
        // Calculated fields are never written. With no target list, every stored field is taken;
        // otherwise only fields whose names match a target column, ignoring case.
        if (f->isCalculated()) continue;
        if (targetColumns.isEmpty() || targetColumns.contains(f->name().toUpper()))
            out.append({f->index(), f->name()});
    }
    return out;
}

// Drops and recreates a local table with the columns of the source fields.
void recreateLocalTable(db::Connection& target, const QString& table, const Dataset& source,
                        const QList<Column>& columns) {
    QStringList defs;
    for (const Column& c : columns) {
        const Field& f = *source.fields()[c.sourceField];
        // Money always gets scale 4 here, and the length comes from the field size, so the local
        // table follows the source's layout.
        db::ColumnInfo info;
        info.type = f.dataType();
        info.length = f.size();
        info.scale = info.type == Type::Money ? 4 : 0;
        defs << (quoted(c.target) + u' ' + declaredType(info)).trimmed();
    }
    // A local table keeps the name its file gives it.
    target.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(table, false));
    target.exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table, false), defs.join(QStringLiteral(", "))));
}

class Mover {
public:
    // table_ is quoted for SQL, upper-cased for Firebird only. name_ stays raw for the column, key
    // and table lookups.
    Mover(Dataset& source, db::Connection& target, const QString& table, const Options& o)
        : source_(source), target_(target), table_(quoted(table, !isLocal(target))), name_(table), o_(o) {}

    Result run() {
        if (!source_.isActive()) source_.open();
        columns_ = resolveColumns(source_, target_, name_, o_);
        // This check throws before Copy empties anything, so a move with no shared column leaves
        // the target untouched.
        if (columns_.isEmpty())
            throw std::runtime_error(QStringLiteral("%1 and %2 have no column in common")
                                         .arg(source_.name(), name_)
                                         .toStdString());
        // Copy replaces the table's contents. It runs before any row is written, inside the same
        // transaction when move opened one.
        if (o_.mode == Mode::Copy) {
            if (isLocal(target_))
                recreateLocalTable(target_, name_, source_, columns_);
            else
                target_.exec(QStringLiteral("DELETE FROM ") + table_);
        }
        prepare();
        // The block path writes every row and lets any error escape, because blocks are only
        // chosen when abortOnProblem is set.
        if (const int perBlock = rowsPerBlock(); perBlock > 1) return runInBlocks(perBlock);
        for (source_.first(); !source_.eof(); source_.next()) {
            ++result_.read;
            // When abortOnProblem is not set, a refused row is counted with its message and the
            // loop carries on with the next row.
            try {
                writeRow();
            } catch (const std::exception& e) {
                if (o_.abortOnProblem) throw;
                ++result_.problems;
                result_.problemMessages << errorText(e);
            }
        }
        return result_;
    }

private:
    // Inserts into a Firebird database inside a transaction that a refused
    // row aborts go in blocks of rows, one EXECUTE BLOCK (and one round trip
    // to a server) each. Returns the rows per block, or 1 to insert row by
    // row (a local table, updates, problems skipped, rows committed one by
    // one, or a table too wide for a block to be worth it).
    int rowsPerBlock() {
        // Each column costs its text length times four plus 4, or 12 when it is not text. Take
        // columns VARCHAR(40), INT and Money: 164+12+12 = 188, and 48000/188 = 255. If one row's
        // block text is 300 characters, 48000/300 = 160, so min(32, 255, 160) gives 32 rows.
        // Twenty VARCHAR(200) columns cost 16080, which gives 2 rows.
        constexpr int kMostRows = 32;
        constexpr int kBudget = 48000;  // bytes of the parameters, characters of the text
        if (isLocal(target_) || !target_.inTransaction() || !o_.abortOnProblem ||
            (o_.mode != Mode::Append && o_.mode != Mode::Copy))
            return 1;
        QHash<QString, db::ColumnInfo> info;
        for (const db::ColumnInfo& c : target_.tableColumns(name_)) info.insert(c.name.toUpper(), c);
        int bytes = 0;
        for (const Column& c : columns_) {
            const auto it = info.constFind(c.target.toUpper());
            // If a mapped column is missing from the target, the move falls back to row by row.
            if (it == info.constEnd()) return 1;
            // UTF8 text takes up to four bytes a character; every value also
            // carries its length and null flag.
            bytes += (it->type == Type::Text ? 4 * it->length : 8) + 4;
        }
        // The length of a one-row block stands for the text each extra row adds.
        const int text = int(blockSql(1).size());
        return std::max(1, std::min({kMostRows, kBudget / std::max(bytes, 1), kBudget / text}));
    }

    // An EXECUTE BLOCK inserting `rows` rows, its parameters typed as the
    // target's columns.
    QString blockSql(int rows) const {
        QStringList names;
        for (const Column& c : columns_) names << quoted(c.target);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(table_, names.join(u','));
        QStringList params, inserts;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (int i = 0; i < columns_.size(); ++i) {
                // Parameters are named P<row>_<column>, for example P2_0. TYPE OF COLUMN gives
                // each one the type of its target column, so the values bound need no casts in the
                // SQL.
                const QString p = QStringLiteral("P%1_%2").arg(r).arg(i);
                params << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(p, table_, names[i]);
                values << u':' + p;
            }
            inserts << insert + values.join(u',') + QStringLiteral(");");
        }
        return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN\n%2\nEND")
            .arg(params.join(QStringLiteral(", ")), inserts.join(u'\n'));
    }

    Result runInBlocks(int perBlock) {
        // Values are held row after row, column after column, which is the same order blockSql
        // declares its parameters in.
        std::vector<Value> pending;
        pending.reserve(size_t(perBlock) * size_t(columns_.size()));
        int rows = 0;
        for (source_.first(); !source_.eof(); source_.next()) {
            ++result_.read;
            for (int i = 0; i < columns_.size(); ++i) pending.push_back(valueOf(i));
            if (++rows == perBlock) {
                insertBlock(rows, pending);
                rows = 0;
            }
        }
        // The last partial block gets its own row count: 70 rows at 32 per block are sent as 32,
        // 32 and 6.
        if (rows > 0) insertBlock(rows, pending);
        return result_;
    }

    void insertBlock(int rows, std::vector<Value>& values) {
        // Statements are cached by row count, so one run prepares at most two: the full block and
        // the final remainder.
        std::unique_ptr<db::Statement>& st = blocks_[rows];
        if (!st) st = target_.prepare(blockSql(rows));
        // Index i of the flat list matches the i-th parameter of the block, because both are
        // ordered row by row.
        for (size_t i = 0; i < values.size(); ++i) st->bind(int(i), values[i]);
        st->execute();
        st->reset();
        result_.written += rows;
        values.clear();
    }

    void prepare() {
        QStringList names, marks;
        for (const Column& c : columns_) {
            names << quoted(c.target);
            marks << QStringLiteral("?");
        }
        // The insert is built in every mode, because AppendUpdate falls back to it when no row
        // matched.
        insertSql_ =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, names.join(u','), marks.join(u','));
        if (o_.mode != Mode::Update && o_.mode != Mode::AppendUpdate) return;

        const QStringList key = primaryKey(target_, name_);
        if (key.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Table %1 has no key to update rows by").arg(name_).toStdString());
        QStringList sets, where;
        for (int i = 0; i < columns_.size(); ++i) {
            // A mapped column counts as key when its target name matches a key column, ignoring
            // case; every other mapped column goes into SET.
            const bool isKey = key.contains(columns_[i].target, Qt::CaseInsensitive);
            (isKey ? keyColumns_ : setColumns_) << i;
        }
        // Each key column must be mapped. If the key is ITEM and SITE but only ITEM is mapped, the
        // move throws before any row is read.
        if (keyColumns_.size() != key.size())
            throw std::runtime_error(QStringLiteral("The move into %1 does not carry its key %2")
                                         .arg(name_, key.join(u','))
                                         .toStdString());
        for (int i : setColumns_) sets << quoted(columns_[i].target) + QStringLiteral(" = ?");
        for (int i : keyColumns_) where << quoted(columns_[i].target) + QStringLiteral(" = ?");
        // A move of key columns only changes nothing in a matching row.
        if (sets.isEmpty()) sets << quoted(columns_[keyColumns_.first()].target) + QStringLiteral(" = ?");
        updateSql_ = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(table_, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        // This adds the extra parameter for that single SET placeholder, so the parameter list
        // stays in line with updateSql_.
        if (setColumns_.isEmpty()) setColumns_ << keyColumns_.first();
    }

    // Reads mapped column `column` from the source's current row.
    Value valueOf(int column) const { return source_.fields()[columns_[column].sourceField]->value(); }

    // Runs one of the move's statements, prepared once for every row; with
    // `counted`, returns the rows it changed (asking costs a round trip to a
    // server, so an insert does not).
    int64_t run(std::unique_ptr<db::Statement>& st, const QString& sql, const QList<Value>& params,
                bool counted) {
        // Each statement is prepared on first use and kept for the rows after it.
        if (!st) st = target_.prepare(sql);
        try {
            st->bindAll(params);
            st->execute();
            const int64_t n = counted ? st->rowsAffected() : 0;
            st->reset();
            return n;
        } catch (const std::exception&) {
            // A refused row leaves the statement ready for the next one.
            st.reset();
            throw;
        }
    }

    void writeRow() {
        // A row that the update changed counts as written. If no row matched, Update skips it
        // without counting it, and AppendUpdate inserts it.
        if (o_.mode == Mode::Update || o_.mode == Mode::AppendUpdate) {
            QList<Value> params;
            // The SET values come first and the key values after them, matching the order of the
            // placeholders in updateSql_.
            for (int i : setColumns_) params << valueOf(i);
            for (int i : keyColumns_) params << valueOf(i);
            if (run(update_, updateSql_, params, true) > 0) {
                ++result_.written;
                return;
            }
            if (o_.mode == Mode::Update) return;
        }
        QList<Value> params;
        for (int i = 0; i < columns_.size(); ++i) params << valueOf(i);
        run(insert_, insertSql_, params, false);
        ++result_.written;
    }

    Dataset& source_;
    db::Connection& target_;
    QString table_;  // quoted for SQL
    QString name_;
    const Options& o_;
    QList<Column> columns_;
    QString insertSql_, updateSql_;
    std::unique_ptr<db::Statement> insert_, update_;
    std::map<int, std::unique_ptr<db::Statement>> blocks_;  // by rows per block
    QList<int> setColumns_, keyColumns_;
    Result result_;
};

}  // namespace

// A move that is atomic and not already in a transaction runs inside db::inTransaction. Otherwise
// it runs in the caller's transaction, or outside one, and then blocks are never used.
Result move(Dataset& source, db::Connection& target, const QString& table, const Options& options) {
    if (!target.isOpen()) target.open();
    Mover mover(source, target, table, options);
    if (!options.atomic || target.inTransaction()) return mover.run();
    Result r;
    db::inTransaction(target, [&] { r = mover.run(); });
    return r;
}

// Maps each name to a column of the same name, for example ITEM to ITEM.
QList<ColumnMap> sameNames(const QStringList& names) {
    QList<ColumnMap> out;
    for (const QString& n : names) out.append({n, n});
    return out;
}

// ---------------------------------------------------------------------------
// The till's copy pairs

namespace {

// The target names pass through quoted, which upper-cases them, so the lower-case entries name the
// same Firebird columns as the upper-case ones.
const QStringList kStockColumns = {
    QStringLiteral("ITEM"),      QStringLiteral("DESCR1"),      QStringLiteral("DESCR2"),
    QStringLiteral("CATEGORY"),  QStringLiteral("SUBCAT1"),     QStringLiteral("SUBCAT2"),
    QStringLiteral("SUPPLIER"),  QStringLiteral("MASDAR"),      QStringLiteral("PACK"),
    QStringLiteral("POSPRICE1"), QStringLiteral("SALESCURRID"), QStringLiteral("PRICEA"),
    QStringLiteral("PRICEB"),    QStringLiteral("PRICEC"),      QStringLiteral("PRICED"),
    QStringLiteral("PRICEE"),    QStringLiteral("PRICEF"),      QStringLiteral("BARCODE1"),
    QStringLiteral("BARCODE2"),  QStringLiteral("BARCODE3"),    QStringLiteral("BARCODE4"),
    QStringLiteral("PACK1"),     QStringLiteral("PACK2"),       QStringLiteral("PACK3"),
    QStringLiteral("PACK4"),     QStringLiteral("PRICE1"),      QStringLiteral("PRICE2"),
    QStringLiteral("PRICE3"),    QStringLiteral("PRICE4"),      QStringLiteral("MINSTOCK"),
    QStringLiteral("MAXSTOCK"),  QStringLiteral("GWEIGHT"),     QStringLiteral("NWEIGHT"),
    QStringLiteral("VOLUME"),    QStringLiteral("SALESDISC"),   QStringLiteral("PURCHDISC"),
    QStringLiteral("SUNIT"),     QStringLiteral("VAT"),         QStringLiteral("YESNO"),
    QStringLiteral("STYPE"),     QStringLiteral("MIZANE"),      QStringLiteral("MIZANE1"),
    QStringLiteral("MIZANE2"),   QStringLiteral("MIZANE3"),     QStringLiteral("MIZANE4"),
    QStringLiteral("LCOST"),     QStringLiteral("whereis"),     QStringLiteral("vatraison"),
    QStringLiteral("MAXDISC"),   QStringLiteral("costus"),      QStringLiteral("costlc"),
    QStringLiteral("myprn"),     QStringLiteral("qty"),         QStringLiteral("POSORDER"),
    QStringLiteral("OFRE")};

// By default a pair stops at its first problem and runs as one transaction.
Options opts(Mode mode, QList<ColumnMap> columns = {}, bool abortOnProblem = true, bool atomic = true) {
    Options o;
    o.mode = mode;
    o.columns = std::move(columns);
    o.abortOnProblem = abortOnProblem;
    o.atomic = atomic;
    return o;
}

// Fills in a CopyPair; sourceFile keeps its default unless the caller sets it afterwards.
CopyPair pair(const char* move, const char* source, End from, QStringList sql, Options o, const char* target,
              End to, const char* targetTable, std::function<void(Tposmodule&, Dataset&)> beforeOpen = {}) {
    CopyPair p;
    p.move = QString::fromLatin1(move);
    p.source = QString::fromLatin1(source);
    p.from = from;
    p.sql = std::move(sql);
    p.options = std::move(o);
    p.target = QString::fromLatin1(target);
    p.to = to;
    p.targetTable = QString::fromLatin1(targetTable);
    p.beforeOpen = std::move(beforeOpen);
    return p;
}

// Sets the :site parameter from the module's SITE setting, then runs the shared fromsites hook.
void sitesBeforeOpen(Tposmodule& m, Dataset& d) {
    d.setParam(QStringLiteral("site"), m.setting(QStringLiteral("SITE")));
    fromsitesBeforeOpen(m, d);
}

std::vector<CopyPair> buildPairs() {
    // bmsites and bmqty both read this query, each through its own source dataset.
    const QStringList sites = {QStringLiteral("SELECT * FROM  sites "), QStringLiteral("where site=:site")};
    std::vector<CopyPair> p;
    p.push_back(pair("bmsub", "fromsub", End::Server,
                     {QStringLiteral("select * from sub "),
                      QStringLiteral("where  smain='False'   AND SID<>''  AND  SNAME<>'' ")},
                     opts(Mode::Copy), "tosub", End::Local, "sub.db"));
    p.push_back(pair("bmstock", "fromstock", End::Server,
                     {QStringLiteral("select * from stock"),
                      QStringLiteral("where yesno<>'NO' and item<>'' and descr1<>''")},
                     opts(Mode::Append, sameNames(kStockColumns)), "tostock", End::Pos, "stock",
                     fromstockBeforeOpen));
    p.push_back(pair("bmuser", "fromuser", End::Server,
                     {QStringLiteral("SELECT * FROM  USER_"), QStringLiteral("WHERE USERNAME<>''")},
                     opts(Mode::Copy), "touser", End::Local, "user_.db", fromuserBeforeOpen));
    p.push_back(pair("bmcurr", "fromcurr", End::Server, {QStringLiteral("select * from CURR")},
                     opts(Mode::AppendUpdate), "tocurr", End::Pos, "CURR"));
    p.push_back(pair(
        "bmdescr", "fromdescr", End::Server,
        {QStringLiteral("select * from DETDESCR"), QStringLiteral("where descr<>'' and descr is not null ")},
        opts(Mode::Append, sameNames({QStringLiteral("id"), QStringLiteral("MID"), QStringLiteral("DESCR"),
                                      QStringLiteral("site")})),
        "todescr", End::Pos, "detdescr"));
    p.push_back(pair("bmcontact", "fromcontact", End::Server,
                     {QStringLiteral("select * from CONTACTLIST"),
                      QStringLiteral("where attention=:myattention or attention is null or  attention='' "),
                      QStringLiteral("order by  id")},
                     opts(Mode::Copy), "tocontact", End::Local, "CONTACTLIST.db", fromcontactBeforeOpen));
    p.push_back(pair("bmcomp", "fromcomp", End::Server, {QStringLiteral("select * from COMPANY")},
                     opts(Mode::Copy), "tocomp", End::Local, "COMPANY.db"));
    p.push_back(pair("bmbar", "frombar", End::Server,
                     {QStringLiteral("select * from BARCODES"),
                      QStringLiteral("where item is not null  and barcode<>'' and item<>''")},
                     opts(Mode::Append, sameNames({QStringLiteral("BARCODE"), QStringLiteral("ITEM"),
                                                   QStringLiteral("PRICE"), QStringLiteral("PRICE1"),
                                                   QStringLiteral("PRICE2"), QStringLiteral("PACK")})),
                     "tobar", End::Pos, "BARCODES"));
    p.push_back(
        pair("bminfo", "itinfo", End::Server,
             {QStringLiteral("select * from iteminfo"), QStringLiteral("where sid<>'' and sid is not null")},
             opts(Mode::Copy), "toinfo", End::Local, "itinfo.db"));
    // Both site pairs skip problem rows. bmqty updates item and qty in the POS stock by its key,
    // so POS stock's key must be among those two columns or the update cannot be prepared. Site
    // rows with no matching item are left out.
    p.push_back(pair("bmsites", "fromsites", End::Server, sites, opts(Mode::Copy, {}, false), "TOSITES",
                     End::Local, "SITES.db", sitesBeforeOpen));
    p.push_back(pair("bmqty", "fromsites", End::Server, sites,
                     opts(Mode::Update, sameNames({QStringLiteral("item"), QStringLiteral("qty")}), false),
                     "tostock", End::Pos, "stock", sitesBeforeOpen));
    p.push_back(pair("bmassem", "fromassem", End::Server,
                     {QStringLiteral("SELECT  assembly.*,stock.descr1  FROM  assembly,stock "),
                      QStringLiteral("WHERE frac=0 and stock.item=assembly.item")},
                     opts(Mode::Copy), "toassem", End::Local, "formula.db"));
    p.push_back(pair("bmcards", "fromcards", End::Server, {QStringLiteral("select * from cards")},
                     opts(Mode::Copy), "Tocards", End::Local, "cards.db"));
    // The till's new contacts go up one by one: a contact the back office
    // refuses stops the upload, those before it stay uploaded.
    CopyPair up = pair("bmcontact2", "fromcontact2", End::Local,
                       {QStringLiteral("select * from contactlist"), QStringLiteral("where fax='POS'")},
                       opts(Mode::Append, {}, true, false), "tocontact2", End::Server, "CONTACTLIST");
    // A Local source reads from this file; the other pairs read from the server, so they need no
    // file name.
    up.sourceFile = QStringLiteral("CONTACTLIST.db");
    p.push_back(up);
    return p;
}

// Server is returned as it is and Pos is opened if needed. Local maps the file name to its
// platform path, first creating an empty file when createMissing is set.
db::Connection& connectionOf(Tposmodule& m, End end, const QString& localFile, bool createMissing) {
    switch (end) {
        case End::Server:
            return m.server();
        case End::Pos:
            if (!m.pos().isOpen()) m.pos().open();
            return m.pos();
        case End::Local:
            break;
    }
    const QString path = platform::localFile(localFile);
    if (createMissing && !QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("Cannot create %1").arg(path).toStdString());
    }
    return m.local(localFile);
}

}  // namespace

const std::vector<CopyPair>& copyPairs() {
    // The table is built once, on the first call, and every later call returns the same pairs.
    static const std::vector<CopyPair> pairs = buildPairs();
    return pairs;
}

const CopyPair& copyPair(const QString& move) {
    // Names match without regard to case, so "BMSTOCK" finds bmstock. An unknown name throws
    // out_of_range.
    for (const CopyPair& p : copyPairs())
        if (p.move.compare(move, Qt::CaseInsensitive) == 0) return p;
    throw std::out_of_range(QStringLiteral("No batch move %1").arg(move).toStdString());
}

std::unique_ptr<Dataset> makeSource(Tposmodule& m, const CopyPair& p) {
    auto ds = std::make_unique<Dataset>(p.source);
    ds->setConnection(&connectionOf(m, p.from, p.sourceFile, false));
    ds->setSql(p.sql);
    ds->setReadOnly(true);
    if (p.beforeOpen) {
        auto fn = p.beforeOpen;
        // The hook holds the module by reference, so the dataset must not outlive the module.
        ds->beforeOpen = [&m, fn](Dataset& d) { fn(m, d); };
    }
    return ds;
}

Result run(Tposmodule& m, const QString& moveName, Dataset* source) {
    const CopyPair& p = copyPair(moveName);
    std::unique_ptr<Dataset> own;
    // A dataset passed in by the caller is used as it is. Otherwise `own` keeps the one built here
    // alive until the move returns.
    if (!source) {
        own = makeSource(m, p);
        source = own.get();
    }
    const bool local = p.to == End::Local;
    // Only a local target may have its missing file created.
    db::Connection& target = connectionOf(m, p.to, p.targetTable, local);
    // A local table takes its name from its file: "sub.db" becomes sub and "user_.db" becomes
    // user_.
    const QString table = local ? QFileInfo(p.targetTable).completeBaseName() : p.targetTable;
    return move(*source, target, table, p.options);
}

}  // namespace batch
