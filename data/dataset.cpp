/*
 * Implements Dataset, a cursor over a query, a table or rows held only in memory, and the Field
 * objects that read and write its current record. open() prepares and runs a statement, builds the
 * fields from its columns and fetches rows only as they are needed into rows_. view_ holds the
 * indexes of the rows that pass the filter, and cur_ is a position in view_. An edit works on
 * editBuffer_, a copy of the row: post writes it at once or, with cached updates, marks its status
 * for applyUpdates to write later in one transaction. A detail dataset reads its rows again when
 * its master scrolls, opens or closes, and onCalcFields refills the calculated fields with
 * currentRecord pointed at the row being calculated.
 */
#include "data/dataset.h"

#include <QDebug>
#include <QRegularExpression>
#include <QScopeGuard>

#include "data/db/sqliteconnection.h"
#include "data/sqlparams.h"
#include "platform/dateformat.h"

using db::Type;
using db::Value;

namespace {

// Brings a value to the declared type of its field, so that a field always
// holds one kind of value whatever a handler assigned.
Value coerce(const Value& v, const db::ColumnInfo& c) {
    // A null value, or one already of the field's type, passes unchanged, except that text longer
    // than a positive length is cut: with length 5, "ABCDEFG" becomes "ABCDE".
    if (v.isNull() || v.type() == c.type) {
        if (c.type == Type::Text && c.length > 0 && !v.isNull()) {
            const QString s = v.toString();
            if (s.size() > c.length) return Value(s.left(c.length));
        }
        return v;
    }
    // Any other value is converted through Value's own conversions to the declared type, and a
    // Null column keeps the value as it came.
    switch (c.type) {
        case Type::Int:
            return Value(v.toInt());
        case Type::Money:
            return Value(v.toMoney());
        case Type::Double:
            return Value(v.toDouble());
        case Type::Text: {
            QString s = v.toString();
            if (c.length > 0 && s.size() > c.length) s.truncate(c.length);
            return Value(s);
        }
        case Type::Date:
            return Value(v.toDate());
        case Type::Time:
            return Value(v.toTime());
        case Type::Timestamp:
            return Value(v.toDateTime());
        case Type::Blob:
            return Value(v.toBlob());
        case Type::Null:
            return v;
    }
    return v;
}

// The primary key columns of a table, from Firebird's system tables or, for
// a SQLite file, from its table description.
QStringList primaryKeyOf(db::Connection& c, const QString& table) {
    QStringList key;
    if (dynamic_cast<db::SqliteConnection*>(&c)) {
        const auto r =
            c.query(QStringLiteral("select name, pk from pragma_table_info(?) where pk > 0 order by pk"),
                    {Value(table)});
        for (const auto& row : r.rows) key << row[0].toString();
        return key;
    }
    // Firebird's system tables hold upper-case, space-padded names, so the table name is
    // upper-cased and each column name is trimmed.
    const auto r = c.query(
        "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS rc "
        "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "where rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and rc.RDB$RELATION_NAME = ? "
        "order by s.RDB$FIELD_POSITION",
        {Value(table.toUpper())});
    for (const auto& row : r.rows) key << row[0].toString().trimmed();
    return key;
}

QString quoteName(const QString& n) {
    // Names come from the database's own column list or from code, never
    // from typed text; quoting keeps odd names such as USER_ intact.
    QString up = n;
    // A double quote inside a name is doubled, so a"b becomes "a""b".
    up.replace(u'"', QStringLiteral("\"\""));
    return u'"' + up + u'"';
}

}  // namespace

// ---------------------------------------------------------------------------
// Field

Field::Field(Dataset& ds, int index, db::ColumnInfo info, bool calculated)
    : ds_(ds), index_(index), info_(std::move(info)), calculated_(calculated) {}

// Every read goes through the dataset, so a field reads whichever record is current: a calculated
// or filtered row, the edit buffer, or the row under the cursor.
Value Field::value() const {
    return ds_.readField(*this);
}

void Field::setValue(const Value& v) {
    // assign checks the edit mode, converts the value and runs the field's handler and the
    // calculation.
    ds_.assign(*this, v);
}

QString Field::asString() const {
    const Value v = value();
    // A null value reads as an empty string.
    return v.isNull() ? QString() : v.toString();
}

void Field::setAsString(const QString& s) {
    switch (info_.type) {
        case Type::Int:
        case Type::Money:
        case Type::Double:
            // Blank text clears a numeric field. All three numeric types parse through
            // Money::parse, and coerce then converts the result to Int or Double.
            if (s.trimmed().isEmpty()) {
                setValue(Value());
                return;
            }
            setValue(Value(Money::parse(s)));
            return;
        case Type::Date:
            // Only Date text is parsed here; every other type, Time included, is stored as text
            // and converted by coerce.
            setValue(Value(platform::parseDate(s)));
            return;
        default:
            setValue(Value(s));
    }
}

QString Field::displayTextOf(const Value& v, const QString& format) {
    if (v.isNull()) return QString();
    switch (v.type()) {
        case Type::Int:
        case Type::Money:
        case Type::Double:
            // With a display format a number is formatted as money; without one it shows as
            // toString gives it.
            return format.isEmpty() ? v.toString() : v.toMoney().format(format);
        case Type::Date:
            return platform::formatDate(v.toDate());
        default:
            return v.toString();
    }
}

QString Field::displayText() const {
    return displayTextOf(value(), displayFormat_);
}

// ---------------------------------------------------------------------------
// Dataset: set-up

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    // The Qt object name matches the dataset name, so the dataset can be found among its parent's
    // children by that name.
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setConnection(db::Connection* c) {
    // Setting the same connection again keeps the prepared statements.
    if (c == conn_) return;
    // Prepared statements belong to the old connection.
    cursor_.reset();
    cursorSql_.clear();
    stmtCache_.clear();
    // The cached primary key is cleared because the new connection may be a different database.
    resolvedKey_.clear();
    conn_ = c;
}

void Dataset::setSql(const QStringList& lines) {
    // setSql, setTableName and defineField each set the kind, so the last of them called decides
    // what the dataset reads.
    kind_ = Kind::Query;
    sql_ = lines;
}

void Dataset::setSqlLine(int index, const QString& text) {
    while (sql_.size() <= index) sql_ << QString();
    sql_[index] = text;
}

void Dataset::setParam(const QString& name, const Value& v) {
    // Names are stored upper-cased, so setting and reading a parameter ignore case.
    params_[name.toUpper()] = v;
}

Value Dataset::param(const QString& name) const {
    auto it = params_.find(name.toUpper());
    // A parameter that was never set reads as null.
    return it == params_.end() ? Value() : it->second;
}

QStringList Dataset::paramNames() const {
    // The names are parsed anew from the current SQL text on every call.
    return db::parseNamedParams(sql_.join(u'\n')).paramNames;
}

void Dataset::setTableName(const QString& table) {
    kind_ = Kind::Table;
    tableName_ = table;
}

void Dataset::defineField(const QString& name, Type type, int length) {
    // Each call adds a column in order; startCursor builds the Field objects from this list.
    kind_ = Kind::Memory;
    db::ColumnInfo c;
    c.name = name;
    c.type = type;
    c.length = length;
    memoryFields_.push_back(c);
}

void Dataset::setMemory() {
    kind_ = Kind::Memory;
}

void Dataset::setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields) {
    // The old master's signals are disconnected, so only the current master can set off
    // masterChanged.
    if (master_) disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    // setMasterSource sets this flag back to true after this call, so it must be cleared here and
    // not after connecting.
    masterIsParamSource_ = false;
    if (master_) {
        // The detail follows its master on scroll, open and close.
        connect(master_, &Dataset::scrolled, this, &Dataset::masterChanged);
        connect(master_, &Dataset::opened, this, &Dataset::masterChanged);
        connect(master_, &Dataset::closed, this, &Dataset::masterChanged);
    }
}

void Dataset::setMasterSource(Dataset* master) {
    // A parameter source links no field pairs: at each open, the master's fields fill the
    // parameters of the same names.
    setMaster(master, {}, {});
    masterIsParamSource_ = true;
}

void Dataset::setFieldHandler(const QString& field, std::function<void(Field&)> onChange) {
    // The handler is kept by upper-cased name, so fields built later (on open or on a rebuild) get
    // it through applyFieldSetup; a field that already exists gets it now.
    fieldSetup_[field.toUpper()].onChange = onChange;
    if (Field* f = findField(field)) f->onChange = std::move(onChange);
}

void Dataset::setFieldDisplayFormat(const QString& field, const QString& format) {
    fieldSetup_[field.toUpper()].displayFormat = format;
    if (Field* f = findField(field)) f->setDisplayFormat(format);
}

void Dataset::applyFieldSetup(Field& f) {
    auto it = fieldSetup_.find(f.name().toUpper());
    if (it == fieldSetup_.end()) return;
    // An empty handler or an empty format in the setup does not overwrite what the field already
    // has.
    if (it->second.onChange) f.onChange = it->second.onChange;
    if (!it->second.displayFormat.isEmpty()) f.setDisplayFormat(it->second.displayFormat);
}

Field* Dataset::addCalculatedField(const QString& name, Type type, int length) {
    db::ColumnInfo c;
    c.name = name;
    c.type = type;
    c.length = length;
    calcDefs_.push_back(c);
    // When the fields are already built, the new field takes the next index, every fetched row is
    // widened to hold it, and the name index is cleared to be rebuilt.
    if (!fields_.empty()) {
        fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), c, true));
        for (auto& r : rows_) r->values.resize(fields_.size());
        fieldIndex_.clear();
        applyFieldSetup(*fields_.back());
        return fields_.back().get();
    }
    // Before the first open: the field exists from now on, its index is
    // fixed when the data fields are known.
    fields_.push_back(std::make_unique<Field>(*this, 0, c, true));
    return fields_.back().get();
}

// ---------------------------------------------------------------------------
// Opening and fetching

void Dataset::requireActive() const {
    // Only a closed dataset is refused; browse, edit and insert all pass.
    if (state_ == State::Inactive)
        throw DatasetError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
}

void Dataset::requireConnection() const {
    if (!conn_) throw DatasetError(QStringLiteral("%1: no database connection").arg(name_));
}

QString Dataset::selectSql(QStringList* names) const {
    if (kind_ == Kind::Table) {
        // Example: detail field "INVOICE" and index fields "LINE;ID" give select * from T where
        // "INVOICE" = ? order by "LINE", "ID".
        QString sql = QStringLiteral("select * from ") + tableName_;
        if (master_ && !masterIsParamSource_ && !detailFields_.isEmpty()) {
            QStringList conds;
            for (const auto& f : detailFields_) {
                conds << quoteName(f.toUpper()) + QStringLiteral(" = ?");
                // For a table these names only count the marks; bindParams takes each value by
                // position from masterFields_.
                names->append(f);
            }
            sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
        }
        if (!indexFields_.isEmpty()) {
            QStringList order;
            for (const auto& f : indexFields_.split(u';', Qt::SkipEmptyParts))
                order << quoteName(f.trimmed().toUpper());
            sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
        }
        return sql;
    }
    // For a query, named parameters become positional marks, and the names come back in the order
    // of the marks.
    const auto parsed = db::parseNamedParams(sql_.join(u'\n'));
    *names = parsed.paramNames;
    return parsed.sql;
}

void Dataset::bindParams(db::Statement& st, const QStringList& names) const {
    for (int i = 0; i < names.size(); ++i) {
        Value v;
        if (kind_ == Kind::Table) {
            // Master link: the master's field values in link order.
            const Field* mf =
                master_ && master_->isActive() ? master_->findField(masterFields_.value(i)) : nullptr;
            // A closed master or a missing master field binds null, and a column compared with
            // null in SQL matches no row.
            v = mf ? mf->value() : Value();
        } else {
            // A query's parameter is read by name, and one that was never set binds null.
            v = param(names[i]);
        }
        st.bind(i, v);
    }
}

void Dataset::buildFields(const db::Statement& st) {
    std::vector<db::ColumnInfo> cols;
    for (int i = 0; i < st.columnCount(); ++i) cols.push_back(st.column(i));
    // Keep existing field objects (and their handlers) when the columns are
    // the same; otherwise build the list anew, data fields first.
    bool same = dataFieldCount_ == int(cols.size());
    for (int i = 0; same && i < dataFieldCount_; ++i)
        same = fields_[i]->info_.name.compare(cols[i].name, Qt::CaseInsensitive) == 0;
    if (same) {
        for (int i = 0; i < dataFieldCount_; ++i) fields_[i]->info_ = cols[i];
        return;
    }
    // Otherwise the old fields are moved aside and reused by name where they can be, so handlers
    // and the pointers callers hold stay valid for columns that remain.
    std::vector<std::unique_ptr<Field>> old;
    old.swap(fields_);
    auto takeOld = [&](const QString& n, bool calc) -> std::unique_ptr<Field> {
        // The calculated flag must match as well, so a data column never takes over a calculated
        // field of the same name.
        for (auto& f : old)
            if (f && f->calculated_ == calc && f->name().compare(n, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (const auto& c : cols) {
        auto f = takeOld(c.name, false);
        if (f)
            f->info_ = c;
        else
            f = std::make_unique<Field>(*this, 0, c, false);
        fields_.push_back(std::move(f));
    }
    // Data fields come first and calculated ones after. dataFieldCount_ marks the boundary, and
    // each record's original holds only the data fields.
    dataFieldCount_ = int(fields_.size());
    for (const auto& c : calcDefs_) {
        auto f = takeOld(c.name, true);
        if (!f) f = std::make_unique<Field>(*this, 0, c, true);
        fields_.push_back(std::move(f));
    }
    fieldIndex_.clear();
    for (int i = 0; i < int(fields_.size()); ++i) {
        fields_[i]->index_ = i;
        // The setup is applied again to every field, reused or new, because handlers and formats
        // live in fieldSetup_ by name.
        applyFieldSetup(*fields_[i]);
    }
    // Fields that no longer exist stay alive (callers may hold pointers) but
    // are no longer found by name.
    for (auto& f : old)
        if (f) f.release();
}

void Dataset::startCursor() {
    // Every open, refresh and master change starts from no rows, and the cached deletes are
    // dropped as well; masterChanged checks for pending changes before it gets here.
    rows_.clear();
    view_.clear();
    cachedDeletes_.clear();
    cur_ = -1;
    if (cursor_) cursor_->reset();
    // The cursor counts as done until a statement has run, so a memory dataset, or a failure
    // before execute, never fetches.
    cursorDone_ = true;
    if (kind_ == Kind::Memory) {
        // Memory fields are built again when none exist or their count differs from the memory and
        // calculated definitions together (3 memory and 1 calculated definition need 4 fields).
        // The calculated Field objects are moved across so their pointers survive.
        if (dataFieldCount_ == 0 || fields_.size() != memoryFields_.size() + calcDefs_.size()) {
            std::vector<std::unique_ptr<Field>> calc;
            for (auto& f : fields_)
                if (f->calculated_) calc.push_back(std::move(f));
            fields_.clear();
            for (const auto& c : memoryFields_)
                fields_.push_back(std::make_unique<Field>(*this, 0, c, false));
            dataFieldCount_ = int(fields_.size());
            for (auto& f : calc) fields_.push_back(std::move(f));
            fieldIndex_.clear();
            for (int i = 0; i < int(fields_.size()); ++i) {
                fields_[i]->index_ = i;
                applyFieldSetup(*fields_[i]);
            }
        }
        // A memory dataset has no statement: its rows exist only as they are appended.
        return;
    }
    requireConnection();
    // The connection is opened on demand.
    if (!conn_->isOpen()) conn_->open();
    // Master fields are copied into the parameters of the same names before the statement binds; a
    // parameter with no matching master field keeps its value.
    if (masterIsParamSource_ && master_ && master_->isActive()) {
        for (const auto& n : paramNames()) {
            if (const Field* mf = master_->findField(n)) setParam(n, mf->value());
        }
    }
    // The batch callback is called with true before the statement is built, and fetchOne calls it
    // with false each time the statement runs out of rows.
    if (batch_) batch_(*this, true);
    QStringList names;
    const QString sql = selectSql(&names);
    // The statement is prepared again only when the SQL text changed; otherwise it is reused with
    // new bindings.
    if (!cursor_ || sql != cursorSql_) {
        cursor_.reset();
        cursor_ = conn_->prepare(sql);
        cursorSql_ = sql;
    }
    bindParams(*cursor_, names);
    cursor_->execute();
    // The fields are built after execute because the column info comes from the executed
    // statement.
    buildFields(*cursor_);
    cursorDone_ = false;
}

bool Dataset::fetchOne() {
    if (cursorDone_ || !cursor_) return false;
    // When the statement runs out, the batch callback decides whether to bind and run it again.
    // The loop goes on past runs that return no rows, until a row comes or the callback says stop.
    while (!cursor_->fetch()) {
        cursor_->reset();
        if (!batch_ || !batch_(*this, false)) {
            cursorDone_ = true;
            return false;
        }
        QStringList names;
        selectSql(&names);
        bindParams(*cursor_, names);
        cursor_->execute();
    }
    auto r = std::make_unique<Record>();
    r->values.resize(fields_.size());
    for (int i = 0; i < dataFieldCount_; ++i) r->values[i] = cursor_->value(i);
    // original keeps the data fields as fetched; writeUpdate compares against it and takes the key
    // from it.
    r->original.assign(r->values.begin(), r->values.begin() + dataFieldCount_);
    runCalc(*r);
    rows_.push_back(std::move(r));
    // A row the filter hides stays in rows_ but gets no place in view_.
    if (passesFilter(*rows_.back())) view_.push_back(int(rows_.size()) - 1);
    return true;
}

int Dataset::fetchMore(int n) {
    const int before = int(view_.size());
    // Up to n rows are fetched, and the result counts only the visible ones: 10 fetched rows of
    // which 4 pass the filter give 4.
    for (int i = 0; i < n && fetchOne(); ++i) {
    }
    return int(view_.size()) - before;
}

void Dataset::fetchAll() {
    while (fetchOne()) {
    }
}

void Dataset::open() {
    // Opening an open dataset does nothing and fires no handlers.
    if (isActive()) return;
    fire(beforeOpen);
    startCursor();
    state_ = State::Browse;
    fetchOne();
    if (!view_.empty()) {
        // the first row may be hidden by the filter: look further
    }
    // Rows are fetched until one is visible, so a filter that hides the first rows still opens on
    // the first match; the rest are fetched later as needed.
    while (view_.empty() && fetchOne()) {
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    modified_ = false;
    emit opened();
    emit rowsChanged();
    emit stateChanged();
    fire(afterOpen);
    // afterScroll fires only when there is a current row, but the scrolled signal is always sent.
    if (cur_ >= 0) fire(afterScroll);
    emit scrolled();
}

void Dataset::close() {
    // The batch callback is cleared even on a closed dataset, so it must be set again before each
    // open.
    batch_ = nullptr;
    if (!isActive()) return;
    fire(beforeClose);
    editBuffer_.reset();
    // The prepared statements stay for the next open.
    if (cursor_) cursor_->reset();
    cursorDone_ = true;
    rows_.clear();
    view_.clear();
    cachedDeletes_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    modified_ = false;
    emit closed();
    emit rowsChanged();
    emit stateChanged();
    fire(afterClose);
}

QStringList Dataset::resolvedKey() {
    // Key fields set by hand come first. Otherwise the target table's primary key is read once and
    // kept until the connection changes.
    if (!keyFields_.isEmpty()) return keyFields_;
    if (resolvedKey_.isEmpty() && conn_) {
        const QString t = targetTable();
        // A query with no single target table leaves the key empty, and writing rows by key is
        // then refused.
        if (!t.isEmpty()) resolvedKey_ = primaryKeyOf(*conn_, t);
    }
    return resolvedKey_;
}

void Dataset::refresh() {
    requireActive();
    checkBrowseMode();
    if (kind_ == Kind::Memory) return;
    // The current row's key values are kept so the row can be found again after the rows are read
    // anew.
    QList<Value> keyValues;
    const QStringList key = resolvedKey();
    const Record* r = currentRecord();
    if (r) {
        for (const auto& k : key)
            if (Field* f = findField(k)) keyValues << r->values[f->index()];
    }
    const int oldCur = cur_;
    startCursor();
    while (view_.empty() && fetchOne()) {
    }
    cur_ = view_.empty() ? -1 : 0;
    bool found = false;
    // The row is searched only when every key field was found; on a miss the cursor goes back to
    // the first row.
    if (!keyValues.isEmpty() && keyValues.size() == key.size()) {
        const int saved = cur_;
        if (!(found = locate(key.join(u';'), keyValues))) cur_ = saved;
    }
    // Otherwise the old position is kept by number: rows are fetched until it exists, then the
    // cursor is clamped. Index 7 with only 5 visible rows becomes index 4. A cursor at index 0
    // stays on the first row.
    if (!found && oldCur > 0) {
        while (int(view_.size()) <= oldCur && fetchOne()) {
        }
        cur_ = view_.empty() ? -1 : std::min(oldCur, int(view_.size()) - 1);
    }
    eof_ = view_.empty();
    bof_ = cur_ <= 0;
    emit rowsChanged();
    emit scrolled();
    fire(afterRefresh);
}

bool Dataset::rowsBelongToMaster() const {
    // True only for a table linked by field pairs, with an open master and at least one row, kept
    // or deleted in the cache.
    if (!master_ || masterIsParamSource_ || detailFields_.isEmpty() || !master_->isActive()) return false;
    if (rows_.empty() && cachedDeletes_.empty()) return false;
    for (int i = 0; i < detailFields_.size() && i < masterFields_.size(); ++i) {
        const Field* mf = master_->findField(masterFields_[i]);
        const Field* df = findField(detailFields_[i]);
        if (!mf || !df) return false;
        const Value link = mf->value();
        // A single row with a different link value means the rows were read for another master
        // row.
        for (const auto& r : rows_)
            if (!(r->values[df->index()] == link)) return false;
        for (const auto& r : cachedDeletes_)
            if (!(r->values[df->index()] == link)) return false;
    }
    return true;
}

void Dataset::masterChanged() {
    // inMasterChange_ stops a second run while the detail's own handlers move the master.
    if (!isActive() || inMasterChange_) return;
    // A refresh of the master on the same row keeps the changes waiting in
    // the cache: reading the rows again would drop them unwritten.
    if (cached_ && updatesPending() && rowsBelongToMaster()) return;
    inMasterChange_ = true;
    const auto done = qScopeGuard([this] { inMasterChange_ = false; });
    {
        // An open edit of the detail is cancelled, not posted.
        if (isEditing()) cancel();
        startCursor();
        state_ = State::Browse;
        // Rows are fetched only when the master has a row or is inserting one; a closed or empty
        // master leaves the detail open with no rows.
        if (master_ && master_->isActive() && !(master_->isEmpty() && !master_->isEditing())) {
            while (view_.empty() && fetchOne()) {
            }
        } else {
            // The statement is reset and marked done, so later navigation fetches nothing for a
            // master without a row.
            if (cursor_) cursor_->reset();
            cursorDone_ = true;
        }
        cur_ = view_.empty() ? -1 : 0;
        eof_ = view_.empty();
        bof_ = true;
        emit rowsChanged();
        if (cur_ >= 0) fire(afterScroll);
        emit scrolled();
    }
}

// ---------------------------------------------------------------------------
// Filters

bool Dataset::passesFilter(const Record& r) {
    // With the filter off, or with neither an expression nor a handler, every row passes.
    if (!filtered_) return true;
    if (!filterExpr_ && !onFilterRecord) return true;
    Record* saved = calcTarget_;
    // currentRecord returns calcTarget_ first, so a handler that reads fields through the dataset
    // sees the tested row. The guard puts the old target back even when the filter throws.
    calcTarget_ = const_cast<Record*>(&r);
    const auto restore = qScopeGuard([&] { calcTarget_ = saved; });
    bool ok = true;
    {
        if (filterExpr_) {
            ok = filterExpr_->matches(
                [&](const QString& n) {
                    Field* f = findField(n);
                    if (!f) throw DatasetError(QStringLiteral("%1: Field '%2' not found").arg(name_, n));
                    return r.values[f->index()];
                },
                filterCi_);
        }
        // The handler runs only for rows the expression let through, and both must accept the row.
        if (ok && onFilterRecord) ok = onFilterRecord(*this);
    }
    return ok;
}

void Dataset::rebuildView() {
    view_.clear();
    // Only fetched rows are tested here; rows fetched later are tested in fetchOne.
    for (int i = 0; i < int(rows_.size()); ++i)
        if (passesFilter(*rows_[i])) view_.push_back(i);
}

void Dataset::setFilter(const QString& text) {
    filterText_ = text;
    filterExpr_ = text.trimmed().isEmpty() ? nullptr : db::FilterExpr::parse(text);
    // An active dataset with the filter on applies the new filter at once; otherwise it applies
    // when setFiltered(true) is called.
    if (isActive() && filtered_) setFiltered(true);
}

void Dataset::setFiltered(bool on) {
    filtered_ = on;
    if (!isActive()) return;
    checkBrowseMode();
    rebuildView();
    // After the rebuild, rows are fetched until one is visible, and the cursor goes to the first
    // row.
    while (view_.empty() && fetchOne()) {
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    emit rowsChanged();
    if (cur_ >= 0) fire(afterScroll);
    emit scrolled();
}

int Dataset::viewCount() {
    // Only the visible rows fetched so far are counted, unlike recordCount, which fetches all.
    return int(view_.size());
}

// ---------------------------------------------------------------------------
// Navigation

Dataset::Record* Dataset::currentRecord() {
    // The calculation or filter target comes first, then the edit buffer, then the row under the
    // cursor. A field read during a calculation therefore sees the calculated row even while an
    // edit is open.
    if (calcTarget_) return calcTarget_;
    if (editBuffer_) return editBuffer_.get();
    if (cur_ < 0 || cur_ >= int(view_.size())) return nullptr;
    return rows_[view_[cur_]].get();
}

const Dataset::Record* Dataset::currentRecord() const {
    return const_cast<Dataset*>(this)->currentRecord();
}

void Dataset::setCursor(int viewIndex, bool fireScroll) {
    // The scroll handlers fire only when asked, but the scrolled signal is always sent.
    if (fireScroll) fire(beforeScroll);
    cur_ = viewIndex;
    if (fireScroll) fire(afterScroll);
    emit scrolled();
}

bool Dataset::isEmpty() {
    requireActive();
    // A row being inserted makes an otherwise empty dataset non-empty.
    return view_.empty() && !editBuffer_;
}

int Dataset::recordCount() {
    if (!isActive()) return 0;
    // Every remaining row is fetched to count them.
    fetchAll();
    return int(view_.size());
}

void Dataset::first() {
    requireActive();
    checkBrowseMode();
    bof_ = true;
    eof_ = view_.empty();
    if (view_.empty()) return;
    setCursor(0, true);
}

void Dataset::last() {
    requireActive();
    checkBrowseMode();
    // Every remaining row is fetched to reach the last one.
    fetchAll();
    eof_ = true;
    bof_ = view_.empty();
    if (view_.empty()) return;
    setCursor(int(view_.size()) - 1, true);
}

void Dataset::next() {
    requireActive();
    checkBrowseMode();
    // One more row is fetched only when the cursor is on the last row fetched so far.
    while (cur_ + 1 >= int(view_.size()) && fetchOne()) {
    }
    if (cur_ + 1 < int(view_.size())) {
        bof_ = false;
        eof_ = false;
        setCursor(cur_ + 1, true);
    } else {
        // Past the end the cursor stays on the last row; only eof is set.
        eof_ = true;
    }
}

void Dataset::prior() {
    requireActive();
    checkBrowseMode();
    if (cur_ > 0) {
        bof_ = false;
        eof_ = false;
        setCursor(cur_ - 1, true);
    } else {
        // Before the first row the cursor stays put; only bof is set.
        bof_ = true;
    }
}

void Dataset::setRecNo(int n) {
    requireActive();
    checkBrowseMode();
    // Row numbers start at 1: setRecNo(1) selects view index 0. A number out of range leaves the
    // cursor where it was.
    while (n > int(view_.size()) && fetchOne()) {
    }
    if (n < 1 || n > int(view_.size())) return;
    bof_ = eof_ = false;
    setCursor(n - 1, true);
}

bool Dataset::locate(const QString& fieldNames, const QList<Value>& values, bool ci, bool partial) {
    requireActive();
    checkBrowseMode();
    // The search runs before the cursor moves, so a miss leaves the cursor unchanged.
    const std::optional<int> row = find(fieldNames, values, ci, partial);
    if (!row) return false;
    bof_ = eof_ = false;
    setCursor(*row, true);
    return true;
}

std::optional<int> Dataset::find(const QString& fieldNames, const QList<Value>& values, bool ci,
                                 bool partial) {
    requireActive();
    QList<Field*> fs;
    // Names are separated by semicolons, and an unknown name throws.
    for (const auto& n : fieldNames.split(u';', Qt::SkipEmptyParts)) fs << &fieldByName(n.trimmed());
    if (fs.size() != values.size())
        throw DatasetError(QStringLiteral("%1: locate needs one value per field").arg(name_));
    auto matches = [&](const Record& r) {
        for (int i = 0; i < fs.size(); ++i) {
            const Value& have = r.values[fs[i]->index()];
            // The sought value is converted to the field's type, so an Int 5 sought in a Money
            // field is compared as Money.
            const Value want = coerce(values[i], fs[i]->info_);
            // Text is compared as strings, with case ignored when ci is set, and as a prefix when
            // partial is set: partial "AB" matches "ABC". A null sought value skips to the null
            // comparison.
            if (fs[i]->dataType() == Type::Text && !want.isNull()) {
                const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString h = have.toString(), w = want.toString();
                if (partial ? !h.startsWith(w, cs) : QString::compare(h, w, cs) != 0) return false;
            } else if (have.isNull() != want.isNull() || (!have.isNull() && have.compare(want) != 0)) {
                return false;
            }
        }
        return true;
    };
    // Rows are fetched as the search needs them, so a miss fetches every row; the result is a view
    // index.
    for (int i = 0;; ++i) {
        while (i >= int(view_.size()) && fetchOne()) {
        }
        if (i >= int(view_.size())) return std::nullopt;
        if (matches(*rows_[view_[i]])) return i;
    }
}

Value Dataset::valueAt(int row, int fieldIndex) {
    while (row >= int(view_.size()) && fetchOne()) {
    }
    if (row < 0 || row >= int(view_.size()) || fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return Value();
    // Only in Edit state does the current row show the edit buffer; a row being inserted is not in
    // the view yet.
    if (row == cur_ && editBuffer_ && state_ == State::Edit) return editBuffer_->values[fieldIndex];
    return rows_[view_[row]]->values[fieldIndex];
}

Field* Dataset::findField(const QString& name) const {
    // Handlers look fields up by name on every assignment: keep an index.
    if (fieldIndex_.isEmpty() && !fields_.empty()) {
        for (const auto& f : fields_) {
            const QString key = f->name().toUpper();
            if (!fieldIndex_.contains(key)) fieldIndex_.insert(key, f.get());  // the first of a name wins
        }
    }
    return fieldIndex_.value(name.toUpper(), nullptr);
}

Field& Dataset::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) throw DatasetError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
    return *f;
}

// ---------------------------------------------------------------------------
// Field values

Value Dataset::readField(const Field& f) const {
    const Record* r = currentRecord();
    // With no current row, or an index past the record's values, the field reads null.
    if (!r || f.index() >= int(r->values.size())) return Value();
    return r->values[f.index()];
}

void Dataset::calcOrThrow(Record& r) {
    if (calcDefs_.empty() || !onCalcFields) return;
    r.values.resize(fields_.size());
    // Calculated values are cleared before each run, so one the handler does not set reads null.
    for (int i = dataFieldCount_; i < int(fields_.size()); ++i) r.values[i] = Value();
    const State saved = state_;
    Record* savedTarget = calcTarget_;
    // The CalcFields state makes assign write straight into r, so the handler can set fields
    // without edit mode.
    state_ = State::CalcFields;
    calcTarget_ = &r;
    const auto restore = qScopeGuard([&] {
        calcTarget_ = savedTarget;
        state_ = saved;
    });
    onCalcFields(*this);
}

void Dataset::runCalc(Record& r) {
    try {
        calcOrThrow(r);
    } catch (const std::exception& e) {
        // Rows are fetched, written and restored around this call, where
        // throwing would leave them half done: the row keeps its calculated
        // fields empty and the failure goes to the log. A field change runs
        // the calculation through assign(), which refuses the change instead.
        for (int i = dataFieldCount_; i < int(r.values.size()); ++i) r.values[i] = Value();
        qWarning().noquote() << QStringLiteral("%1: calculated fields failed:").arg(name_) << e.what();
    }
}

void Dataset::assign(Field& f, const Value& v) {
    if (state_ == State::CalcFields && calcTarget_) {
        // A value set during a calculation is only converted and stored: no handler runs and the
        // row is not marked modified.
        calcTarget_->values[f.index()] = coerce(v, f.info_);
        return;
    }
    if (!isEditing()) {
        throw DatasetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_));
    }
    // A calculated field can be set only from within onCalcFields.
    if (f.calculated_)
        throw DatasetError(QStringLiteral("%1: Field '%2' cannot be modified").arg(name_, f.name()));
    // A change whose handler or calculation fails is refused as a whole: the
    // row goes back to what it held and the error goes to the caller.
    const std::vector<Value> before = editBuffer_->values;
    const bool wasModified = modified_;
    editBuffer_->values[f.index()] = coerce(v, f.info_);
    modified_ = true;
    try {
        if (f.onChange) f.onChange(f);
        // The field's handler runs before the calculation. The buffer is checked again because a
        // handler may have cancelled the edit.
        if (editBuffer_) calcOrThrow(*editBuffer_);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("%1: setting %2 failed:").arg(name_, f.name()) << e.what();
        if (editBuffer_) {
            editBuffer_->values = before;
            modified_ = wasModified;
        }
        throw;
    }
    // rowChanged is sent only for an accepted change.
    emit rowChanged(cur_);
}

// ---------------------------------------------------------------------------
// Editing

void Dataset::checkBrowseMode() {
    if (!isEditing()) return;
    // A changed edit and any insert are posted, and an unchanged edit is cancelled. Navigation,
    // refresh and filtering all call this, so leaving a row writes it.
    if (modified_ || state_ == State::Insert)
        post();
    else
        cancel();
}

void Dataset::beginInsert(bool atEnd) {
    requireActive();
    if (readOnly_) throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    // Appending fetches every row first, so the new row goes after the real last one.
    if (atEnd) fetchAll();
    // Inserting places the row before the current one, or at 0 when there is no current row.
    insertAt_ = atEnd ? int(view_.size()) : std::max(cur_, 0);
    editBuffer_ = std::make_unique<Record>();
    editBuffer_->values.resize(fields_.size());
    editBuffer_->status = RowStatus::Inserted;
    state_ = State::Insert;
    modified_ = false;
    emit stateChanged();
    emit scrolled();
    // A detail table starts its rows linked to the master's current row.
    if (master_ && !masterIsParamSource_ && master_->isActive()) {
        for (int i = 0; i < detailFields_.size() && i < masterFields_.size(); ++i) {
            Field* df = findField(detailFields_[i]);
            Field* mf = master_->findField(masterFields_[i]);
            // The detail's link fields start with the master's values, converted to the detail's
            // types.
            if (df && mf) editBuffer_->values[df->index()] = coerce(mf->value(), df->info_);
        }
    }
    try {
        fire(onNewRecord);
    } catch (const std::exception&) {
        // A row whose defaults cannot be set is not begun.
        editBuffer_.reset();
        state_ = State::Browse;
        modified_ = false;
        emit stateChanged();
        emit scrolled();
        throw;
    }
    // Cleared again after onNewRecord, so defaults set by a handler do not count as a change;
    // checkBrowseMode posts an insert anyway.
    modified_ = false;
    if (editBuffer_) runCalc(*editBuffer_);
    fire(afterInsert);
    fire(afterScroll);
}

void Dataset::append() {
    beginInsert(true);
}
void Dataset::insert() {
    beginInsert(false);
}

void Dataset::edit() {
    requireActive();
    if (isEditing()) return;
    if (readOnly_) throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    // Editing an empty dataset appends a new row instead.
    if (view_.empty()) {
        append();
        return;
    }
    fire(beforeEdit);
    // The buffer is a copy: the fetched row stays unchanged until post.
    editBuffer_ = std::make_unique<Record>(*rows_[view_[cur_]]);
    state_ = State::Edit;
    modified_ = false;
    emit stateChanged();
    fire(afterEdit);
}

void Dataset::post() {
    requireActive();
    if (!isEditing()) return;
    fire(beforePost);
    if (!editBuffer_) return;  // a handler cancelled the edit
    Record& r = *editBuffer_;
    const bool inserting = state_ == State::Insert;
    // Rows are written at once only for table or query datasets without cached updates. A failed
    // write throws here and leaves the edit open with its buffer.
    if (kind_ != Kind::Memory && !cached_) {
        if (inserting)
            writeInsert(r);
        else
            writeUpdate(r);
    }
    if (inserting) {
        // A cached insert stays Inserted, and a cached edit of a still-unwritten Inserted row
        // keeps Inserted, so applyUpdates still inserts it. Rows already written, and memory rows,
        // become Unmodified.
        r.status = cached_ && kind_ != Kind::Memory ? RowStatus::Inserted : RowStatus::Unmodified;
    } else if (cached_ && kind_ != Kind::Memory) {
        if (r.status == RowStatus::Unmodified) r.status = RowStatus::Modified;
    } else {
        r.status = RowStatus::Unmodified;
    }
    // An Unmodified row takes its current values as its new original.
    if (r.status == RowStatus::Unmodified)
        r.original.assign(r.values.begin(), r.values.begin() + dataFieldCount_);
    runCalc(r);
    auto done = std::move(editBuffer_);
    if (inserting) {
        // Place the new row in the fetched rows before the row it was
        // inserted at (or at the end), then find it in the view.
        int rowIndex = int(rows_.size());
        // The row goes into rows_ before the row at view position insertAt_, or at the end when
        // that position is past the view.
        if (insertAt_ < int(view_.size())) rowIndex = view_[insertAt_];
        Record* raw = done.get();
        rows_.insert(rows_.begin() + rowIndex, std::move(done));
        rebuildView();
        cur_ = -1;
        for (int i = 0; i < int(view_.size()); ++i)
            if (rows_[view_[i]].get() == raw) cur_ = i;
        // When the filter hides the new row, the cursor goes to the insert position, clamped to
        // the view.
        if (cur_ < 0) cur_ = view_.empty() ? -1 : std::min(insertAt_, int(view_.size()) - 1);
    } else {
        Record* target = rows_[view_[cur_]].get();
        *target = std::move(*done);
        // A row that no longer passes the filter leaves the view, and the cursor is clamped.
        if (filtered_ && !passesFilter(*target)) {
            rebuildView();
            cur_ = view_.empty() ? -1 : std::min(cur_, int(view_.size()) - 1);
        }
    }
    state_ = State::Browse;
    modified_ = false;
    eof_ = view_.empty();
    bof_ = cur_ <= 0;
    emit stateChanged();
    emit rowsChanged();
    fire(afterPost);
}

void Dataset::cancel() {
    if (!isEditing()) return;
    fire(beforeCancel);
    const bool wasInsert = state_ == State::Insert;
    editBuffer_.reset();
    state_ = State::Browse;
    modified_ = false;
    emit stateChanged();
    emit rowChanged(cur_);
    fire(afterCancel);
    // After a cancelled insert the cursor is back on the row it stood on, and views are told.
    if (wasInsert) emit scrolled();
}

void Dataset::remove() {
    requireActive();
    if (readOnly_) throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    if (state_ == State::Insert) {
        // Removing a row being inserted only discards it.
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    if (view_.empty())
        throw DatasetError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_));
    fire(beforeDelete);
    fire(beforeScroll);
    const int rowIndex = view_[cur_];
    Record& r = *rows_[rowIndex];
    // Without a cache the row is deleted in the database first, so a failure throws before the row
    // leaves the list.
    if (kind_ != Kind::Memory && !cached_) writeDelete(r);
    auto gone = std::move(rows_[rowIndex]);
    rows_.erase(rows_.begin() + rowIndex);
    // With a cache, a row that came from the database moves to cachedDeletes_ for applyUpdates. A
    // row inserted in the cache and never written simply goes.
    if (cached_ && kind_ != Kind::Memory && gone->status != RowStatus::Inserted) {
        gone->status = RowStatus::Deleted;
        cachedDeletes_.push_back(std::move(gone));
    }
    rebuildView();
    // The cursor keeps its index and so lands on the next row; at the end it fetches more or moves
    // to the last row, or to -1 when no row is left.
    while (cur_ >= int(view_.size()) && fetchOne()) {
    }
    if (cur_ >= int(view_.size())) cur_ = int(view_.size()) - 1;
    eof_ = view_.empty();
    bof_ = cur_ <= 0;
    emit rowsChanged();
    fire(afterDelete);
    fire(afterScroll);
    emit scrolled();
}

// ---------------------------------------------------------------------------
// Writing rows back

db::Statement& Dataset::cachedStatement(const QString& sql) {
    // Statements are kept by their SQL text, so the same insert or update is prepared only once.
    auto& st = stmtCache_[sql];
    if (!st) {
        if (stmtCache_.size() > 32) {
            // Keep the cache small: statements that vary by column set
            // should not pile up.
            auto keep = std::move(st);
            stmtCache_.clear();
            st = std::move(keep);
        }
        st = conn_->prepare(sql);
    }
    return *st;
}

int64_t Dataset::execCached(const QString& sql, const QList<Value>& vals) {
    db::Statement& st = cachedStatement(sql);
    st.bindAll(vals);
    st.execute();
    const auto n = st.rowsAffected();
    // The statement is reset after each use so it can run again with new values.
    st.reset();
    return n;
}

QString Dataset::targetTable() const {
    // An update table set by hand comes first, then a table's own name. For a query, the first
    // name after "from" counts only when no comma or join follows: "select * from ITEMS where ..."
    // gives ITEMS, "from A join B" gives no table.
    if (!updateTable_.isEmpty()) return updateTable_;
    if (kind_ == Kind::Table) return tableName_;
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+(\"?[A-Za-z0-9_$]+\"?)(\\s*(,|\\bjoin\\b))?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql_.join(u' '));
    if (!m.hasMatch() || !m.captured(2).isEmpty()) return QString();
    return m.captured(1).remove(u'"');
}

void Dataset::writeInsert(Record& r) {
    const QString table = targetTable();
    if (table.isEmpty())
        throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    QStringList cols, marks;
    QList<Value> vals;
    for (int i = 0; i < dataFieldCount_; ++i) {
        // Null values are left out of the insert so that database defaults apply to them.
        if (r.values[i].isNull()) continue;
        cols << quoteName(fields_[i]->name());
        marks << QStringLiteral("?");
        vals << r.values[i];
    }
    if (cols.isEmpty()) throw DatasetError(QStringLiteral("%1: nothing to insert").arg(name_));
    // The row comes back from the insert itself, with the values the
    // database set (defaults, triggers).
    QStringList all;
    for (int i = 0; i < dataFieldCount_; ++i) all << quoteName(fields_[i]->name());
    // Every data column is returned, so the row gets the values the database set. Each distinct
    // set of non-null columns gives its own cached statement.
    db::Statement& st = cachedStatement(QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                                            .arg(table, cols.join(u','), marks.join(u','), all.join(u',')));
    st.bindAll(vals);
    st.execute();
    // The returned values are taken only when the column count matches the data fields.
    if (st.fetch() && st.columnCount() == dataFieldCount_) {
        for (int i = 0; i < dataFieldCount_; ++i) r.values[i] = st.value(i);
    }
    st.reset();
    r.original.assign(r.values.begin(), r.values.begin() + dataFieldCount_);
}

void Dataset::writeUpdate(Record& r) {
    const QString table = targetTable();
    if (table.isEmpty())
        throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    QStringList sets;
    QList<Value> vals;
    for (int i = 0; i < dataFieldCount_; ++i) {
        // Only changed columns are written: with only PRICE changed this gives update T set
        // "PRICE" = ? where "ID" = ?.
        if (i < int(r.original.size()) && r.values[i] == r.original[i]) continue;
        sets << quoteName(fields_[i]->name()) + QStringLiteral(" = ?");
        vals << r.values[i];
    }
    // With no changed column, no statement is run and the row is not read back.
    if (sets.isEmpty()) return;
    const QStringList key = resolvedKey();
    if (key.isEmpty())
        throw DatasetError(QStringLiteral("%1: table %2 has no key to write rows by").arg(name_, table));
    QStringList where;
    for (const auto& k : key) {
        Field& f = fieldByName(k);
        where << quoteName(f.name()) + QStringLiteral(" = ?");
        // The key is taken from the original values, so an edit that changes the key still finds
        // the stored row.
        vals << r.original[f.index()];
    }
    const auto n = execCached(QStringLiteral("update %1 set %2 where %3")
                                  .arg(table, sets.join(u','), where.join(QStringLiteral(" and "))),
                              vals);
    // When no row was affected this throws before the row is read back.
    if (n == 0)
        throw DatasetError(
            QStringLiteral("%1: the row no longer exists in %2 (changed or deleted by another user)")
                .arg(name_, table));
    reloadRow(r);
}

void Dataset::writeDelete(const Record& r) {
    const QString table = targetTable();
    if (table.isEmpty())
        throw DatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
    const QStringList key = resolvedKey();
    if (key.isEmpty())
        throw DatasetError(QStringLiteral("%1: table %2 has no key to delete rows by").arg(name_, table));
    QStringList where;
    QList<Value> vals;
    for (const auto& k : key) {
        Field& f = fieldByName(k);
        where << quoteName(f.name()) + QStringLiteral(" = ?");
        // The original key values are used when present, and the current values otherwise.
        vals << (r.original.empty() ? r.values[f.index()] : r.original[f.index()]);
    }
    const auto n = execCached(
        QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))), vals);
    if (n == 0)
        throw DatasetError(
            QStringLiteral("%1: the row no longer exists in %2 (changed or deleted by another user)")
                .arg(name_, table));
}

void Dataset::reloadRow(Record& r) {
    // Read the row back so that values set by the database (defaults,
    // triggers) show at once.
    const QStringList key = resolvedKey();
    // With no key, the current values become the original without being read back.
    if (key.isEmpty()) {
        r.original.assign(r.values.begin(), r.values.begin() + dataFieldCount_);
        return;
    }
    QStringList where;
    QList<Value> vals;
    for (const auto& k : key) {
        Field& f = fieldByName(k);
        // A null key value cannot find the row, so its values are kept as they are.
        if (r.values[f.index()].isNull()) {
            r.original.assign(r.values.begin(), r.values.begin() + dataFieldCount_);
            return;
        }
        where << quoteName(f.name()) + QStringLiteral(" = ?");
        vals << r.values[f.index()];
    }
    db::Statement& st = cachedStatement(
        QStringLiteral("select * from %1 where %2").arg(targetTable(), where.join(QStringLiteral(" and "))));
    st.bindAll(vals);
    st.execute();
    // Columns are matched by name because select * need not list them in the dataset's order.
    // Columns not found, or a row not found, keep their values.
    if (st.fetch()) {
        for (int i = 0; i < dataFieldCount_; ++i) {
            for (int c = 0; c < st.columnCount(); ++c) {
                if (st.column(c).name.compare(fields_[i]->name(), Qt::CaseInsensitive) == 0) {
                    r.values[i] = st.value(c);
                    break;
                }
            }
        }
    }
    st.reset();
    r.original.assign(r.values.begin(), r.values.begin() + dataFieldCount_);
}

// ---------------------------------------------------------------------------
// Cached updates

void Dataset::setCachedUpdates(bool on) {
    if (cached_ == on) return;
    // Turning the cache off discards any pending changes.
    if (!on && updatesPending()) cancelUpdates();
    cached_ = on;
}

bool Dataset::updatesPending() const {
    if (!cachedDeletes_.empty()) return true;
    for (const auto& r : rows_)
        if (r->status != RowStatus::Unmodified) return true;
    return false;
}

void Dataset::applyUpdates() {
    requireActive();
    checkBrowseMode();
    if (!updatesPending()) return;
    requireConnection();
    // Inside the caller's transaction the writes join it, and commit or rollback is left to the
    // caller.
    const bool own = !conn_->inTransaction();
    // Writing reads rows back; keep what they were so a failed apply leaves
    // the cache exactly as it was.
    std::vector<Record> saved;
    saved.reserve(rows_.size());
    // Only the kept rows are copied; writeDelete does not change the deleted records.
    for (const auto& r : rows_) saved.push_back(*r);
    if (own) conn_->begin();
    try {
        // Deletes go first, then inserts and updates in row order.
        for (const auto& d : cachedDeletes_) writeDelete(*d);
        for (auto& r : rows_) {
            if (r->status == RowStatus::Inserted)
                writeInsert(*r);
            else if (r->status == RowStatus::Modified)
                writeUpdate(*r);
        }
        if (own) conn_->commit();
    } catch (const std::exception& e) {
        if (own) db::rollbackAfter(*conn_, e);
        // The rows get their saved values back and keep their statuses, so the apply can be tried
        // again.
        for (size_t i = 0; i < rows_.size(); ++i) *rows_[i] = saved[i];
        throw;
    }
    cachedDeletes_.clear();
    // After success every row is Unmodified, takes its current values as original, and has its
    // calculated fields run again.
    for (auto& r : rows_) {
        r->status = RowStatus::Unmodified;
        r->original.assign(r->values.begin(), r->values.begin() + dataFieldCount_);
        runCalc(*r);
    }
    emit rowsChanged();
}

void Dataset::cancelUpdates() {
    // A closed dataset has no rows left, so only the deleted rows are dropped.
    if (!isActive()) {
        cachedDeletes_.clear();
        return;
    }
    if (isEditing()) cancel();
    std::vector<std::unique_ptr<Record>> kept;
    for (auto& r : rows_) {
        // Rows inserted in the cache are dropped. Changed rows get their original data values back
        // and their calculated fields run again.
        if (r->status == RowStatus::Inserted) continue;
        if (r->status == RowStatus::Modified) {
            std::copy(r->original.begin(), r->original.end(), r->values.begin());
            r->status = RowStatus::Unmodified;
            runCalc(*r);
        }
        kept.push_back(std::move(r));
    }
    // Deleted rows come back at the end of the list, not where they were.
    for (auto& d : cachedDeletes_) {
        d->status = RowStatus::Unmodified;
        kept.push_back(std::move(d));
    }
    cachedDeletes_.clear();
    rows_ = std::move(kept);
    rebuildView();
    cur_ = view_.empty() ? -1 : std::clamp(cur_, 0, int(view_.size()) - 1);
    eof_ = view_.empty();
    bof_ = cur_ <= 0;
    emit rowsChanged();
    emit scrolled();
}
