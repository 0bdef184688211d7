#pragma once
// Datasets: rows of a query, a table or memory, with a current row, editing
// states, typed fields, events and cached updates.
//
// A dataset is one of three kinds:
//  - a query: SQL held as lines (a line may be replaced before reopening),
//    with named parameters (":myitem") whose values are always bound;
//  - a table: every row of a database table, optionally narrowed by a
//    master link and ordered by index fields;
//  - a memory table: fields defined in code, rows kept in memory only.
// Query and table rows are written back to their update table keyed by its
// primary key: only the changed columns are written, and an update or delete
// that finds no row is an error.
//
// The handlers (std::function members) run at the same points and in the
// same order as the classic dataset events; field change handlers run on
// every assignment, also when a handler assigns another field.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/db/connection.h"
#include "data/filterexpr.h"

class Dataset;

class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class Field {
public:
    Field(Dataset& ds, int index, db::ColumnInfo info, bool calculated);

    const QString& name() const { return info_.name; }
    db::Type dataType() const { return info_.type; }
    int size() const { return info_.length; }
    bool isCalculated() const { return calculated_; }
    int index() const { return index_; }
    Dataset& dataset() const { return ds_; }

    db::Value value() const;
    void setValue(const db::Value& v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(db::Value()); }

    QString asString() const;
    void setAsString(const QString& s);
    Money asMoney() const { return value().toMoney(); }
    void setAsMoney(Money m) { setValue(m); }
    int64_t asInt() const { return value().toInt(); }
    void setAsInt(int64_t v) { setValue(v); }
    QDate asDate() const { return value().toDate(); }
    QTime asTime() const { return value().toTime(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    bool asBool() const { return value().toBool(); }

    // Display: numbers through the display format ("#,0.00;-#,0.00"),
    // dates as dd/MM/yyyy.
    void setDisplayFormat(const QString& f) { displayFormat_ = f; }
    const QString& displayFormat() const { return displayFormat_; }
    QString displayText() const;
    static QString displayTextOf(const db::Value& v, const QString& format);
    void setDisplayLabel(const QString& l) { label_ = l; }
    QString displayLabel() const { return label_.isEmpty() ? info_.name : label_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Runs after every assignment of the field.
    std::function<void(Field&)> onChange;

private:
    friend class Dataset;
    Dataset& ds_;
    int index_;
    db::ColumnInfo info_;
    bool calculated_;
    QString displayFormat_;
    QString label_;
    bool visible_ = true;
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    enum class Kind { Query, Table, Memory };

    explicit Dataset(const QString& name, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return name_; }
    Kind kind() const { return kind_; }

    // --- source -----------------------------------------------------------
    void setConnection(db::Connection* c);
    db::Connection* connection() const { return conn_; }

    // Query: SQL as lines. Replacing a line takes effect at the next open.
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return sql_; }
    void setSqlLine(int index, const QString& text);  // grows the list when needed
    void setParam(const QString& name, const db::Value& v);
    db::Value param(const QString& name) const;
    // A query read in batches: `batch` sets the parameters of the first
    // batch when the query starts (`first` true), and, each time the rows of
    // one batch run out, those of the next and answers true (false when
    // there is none). The same statement then runs again and its rows
    // follow. Dropped when the dataset closes.
    void setBatches(std::function<bool(Dataset&, bool first)> batch) { batch_ = std::move(batch); }
    QStringList paramNames() const;
    // The table that posts write to (default: the single table after FROM).
    void setUpdateTable(const QString& t) { updateTable_ = t; }
    void setReadOnly(bool r) { readOnly_ = r; }

    // Table: every row of `table`, ordered by the index fields ("CURRFAC;id").
    void setTableName(const QString& table);
    void setIndexFieldNames(const QString& names) { indexFields_ = names; }

    // Memory table: define the fields before open().
    void defineField(const QString& name, db::Type type, int length = 0);
    void setMemory();

    // The key used to write rows back (default: the table's primary key).
    void setKeyFields(const QStringList& k) { keyFields_ = k; }
    QStringList keyFields() const { return keyFields_; }

    // Master/detail: the detail shows the rows whose `detailFields` equal
    // the master's current `masterFields`, and follows every move of the
    // master. A query detail instead takes master field values for its
    // parameters of the same names.
    void setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields);
    void setMasterSource(Dataset* master);
    Dataset* master() const { return master_; }

    // Field set-up by name, kept across opens and applied whenever the field
    // exists (before the first open too): change handler, display format.
    void setFieldHandler(const QString& field, std::function<void(Field&)> onChange);
    void setFieldDisplayFormat(const QString& field, const QString& format);

    // Calculated fields, computed by onCalcFields for every row shown.
    Field* addCalculatedField(const QString& name, db::Type type, int length = 0);

    // --- life -------------------------------------------------------------
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    // Re-runs the query, keeping the current row (by key) when it is still there.
    void refresh();
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    bool isModified() const { return modified_; }

    // --- navigation -------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    int recordCount();  // rows that pass the filter
    // Rows read so far that pass the filter, without reading more; for
    // grids that show a long result a page at a time.
    int fetchedCount() const { return int(view_.size()); }
    bool allFetched() const { return cursorDone_; }
    // Reads up to `n` more rows from the open cursor; gives how many passed.
    int fetchMore(int n);
    int recNo() const { return cur_ + 1; }  // 1-based, 0 when empty
    void setRecNo(int n);
    // Moves to the first row whose fields (";"-separated) equal the values.
    bool locate(const QString& fields, const QList<db::Value>& values, bool caseInsensitive = false,
                bool partialKey = false);
    bool locate(const QString& field, const db::Value& value) {
        return locate(field, QList<db::Value>{value});
    }
    // The row (0-based, as valueAt counts) that locate would move to, found
    // without moving the current row.
    std::optional<int> find(const QString& fields, const QList<db::Value>& values,
                            bool caseInsensitive = false, bool partialKey = false);

    // --- editing ----------------------------------------------------------
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();  // deletes the current row
    // Posts when editing with changes, cancels an unchanged insert/edit.
    void checkBrowseMode();

    // --- fields -----------------------------------------------------------
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;  // throws DatasetError
    Field& operator[](const QString& name) const { return fieldByName(name); }
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    // Row `row` (0-based among the visible rows), without moving the cursor.
    db::Value valueAt(int row, int fieldIndex);

    // --- filters ----------------------------------------------------------
    void setFilter(const QString& text);  // applies at once when filtered
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    void setFilterCaseInsensitive(bool ci) { filterCi_ = ci; }
    std::function<bool(Dataset&)> onFilterRecord;

    // --- cached updates ---------------------------------------------------
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return cached_; }
    bool updatesPending() const;
    // Writes every cached change in one transaction; on failure rolls back,
    // keeps the cache and rethrows.
    void applyUpdates();
    void cancelUpdates();

    // --- handlers ---------------------------------------------------------
    using Handler = std::function<void(Dataset&)>;
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete, beforeScroll, afterScroll;
    Handler onCalcFields, afterRefresh;

signals:
    // For grids and detail datasets.
    void opened();
    void closed();
    void scrolled();
    void rowsChanged();        // rows added, removed, reloaded
    void rowChanged(int row);  // one row's values changed
    void stateChanged();

private:
    friend class Field;
    enum class RowStatus { Unmodified, Modified, Inserted, Deleted };
    struct Record {
        std::vector<db::Value> values;    // data fields, then calculated
        std::vector<db::Value> original;  // values as read from the database
        RowStatus status = RowStatus::Unmodified;
    };

    void requireActive() const;
    void requireConnection() const;
    void fetchAll();
    bool fetchOne();
    void buildFields(const db::Statement& st);
    QString selectSql(QStringList* names) const;
    void bindParams(db::Statement& st, const QStringList& names) const;
    void startCursor();
    void rebuildView();
    bool passesFilter(const Record& r);
    int viewCount();
    Record* currentRecord();
    const Record* currentRecord() const;
    void setCursor(int viewIndex, bool fireScroll);
    // Fills the calculated fields of `r`; a failure is logged and leaves them
    // empty (runCalc) or is thrown (calcOrThrow).
    void runCalc(Record& r);
    void calcOrThrow(Record& r);
    void assign(Field& f, const db::Value& v);
    db::Value readField(const Field& f) const;
    QString targetTable() const;
    QStringList resolvedKey();
    void writeInsert(Record& r);
    void writeUpdate(Record& r);
    void writeDelete(const Record& r);
    void reloadRow(Record& r);
    void masterChanged();
    // Every row held (and every delete waiting in the cache) belongs to
    // the master's current row.
    bool rowsBelongToMaster() const;
    void beginInsert(bool atEnd);
    db::Statement& cachedStatement(const QString& sql);
    int64_t execCached(const QString& sql, const QList<db::Value>& vals);
    void fire(const Handler& h) {
        if (h) h(*this);
    }

    QString name_;
    Kind kind_ = Kind::Query;
    db::Connection* conn_ = nullptr;
    QStringList sql_;
    std::map<QString, db::Value> params_;  // upper-cased names
    QString updateTable_;
    QString tableName_;
    QString indexFields_;
    bool readOnly_ = false;
    QStringList keyFields_;
    QStringList resolvedKey_;
    std::vector<db::ColumnInfo> memoryFields_;
    std::vector<db::ColumnInfo> calcDefs_;
    Dataset* master_ = nullptr;
    QStringList masterFields_, detailFields_;
    bool masterIsParamSource_ = false;

    std::vector<std::unique_ptr<Field>> fields_;
    int dataFieldCount_ = 0;
    std::vector<std::unique_ptr<Record>> rows_;  // every fetched row, deleted included
    std::vector<int> view_;                      // indexes into rows_ of visible rows
    bool viewComplete_ = true;                   // false while the cursor may give more rows
    std::unique_ptr<db::Statement> cursor_;      // the select, kept prepared between opens
    QString cursorSql_;
    std::map<QString, std::unique_ptr<db::Statement>> stmtCache_;
    bool cursorDone_ = true;
    std::function<bool(Dataset&, bool)> batch_;  // see setBatches

    State state_ = State::Inactive;
    int cur_ = -1;  // index into view_
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    std::unique_ptr<Record> editBuffer_;  // the row being inserted or a copy being edited
    int insertAt_ = -1;                   // view position of an inserted row
    Record* calcTarget_ = nullptr;        // row whose calculated fields are being computed

    QString filterText_;
    std::shared_ptr<const db::FilterExpr> filterExpr_;
    bool filtered_ = false;
    bool filterCi_ = false;
    bool cached_ = false;
    std::vector<std::unique_ptr<Record>> cachedDeletes_;
    bool inMasterChange_ = false;
    struct FieldSetup {
        std::function<void(Field&)> onChange;
        QString displayFormat;
    };
    std::map<QString, FieldSetup> fieldSetup_;   // upper-cased names
    mutable QHash<QString, Field*> fieldIndex_;  // upper-cased name -> field
    void applyFieldSetup(Field& f);
};
