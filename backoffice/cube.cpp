/*
 * Reads sold lines column by column and sums them into a pivot tree. Data::load reads the row IDs
 * plus the requested columns. dimension and measure read a missing column later with a fresh query
 * and match its rows back by ID through rowOf_. A non-money column becomes a Dimension: a sorted
 * value table with code 0 for null and one code per row. A money column becomes a vector of raw
 * amounts. buildPivot filters rows by excluded codes, gives each row a column key and sweeps the
 * sorted rows into nodes that hold one sum per column key and measure. loadGrouped lets the
 * database do the grouping instead.
 */
#include "backoffice/cube.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "data/db/connection.h"
#include "data/money.h"
#include "data/sqlparams.h"

namespace cube {

void CubeQuery::setSqlLine(int index, const QString& text) {
    while (sql.size() <= index) sql << QString();
    sql[index] = text;
}

QString CubeQuery::table() const {
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql.value(0).trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

const std::vector<FieldDef>& fieldDefs() {
    // Month_Date, Day_Date and Date all read FDATE; the first two take the month or day from it.
    // Entries with true as the fifth member are measures: they are read as raw money and summed,
    // not grouped.
    static const std::vector<FieldDef> defs = {
        {"Autono", "AUTOCURRFAC", Kind::Int},
        {"Item", "ITEM", Kind::Text},
        {"Barcode", "BARCODE", Kind::Text},
        {"DESCR", "DESCR", Kind::Text},
        {"MY_HOUR", "MY_HOUR", Kind::Int},
        {"Month_Date", "FDATE", Kind::Date, Derive::Month},
        {"Day_Date", "FDATE", Kind::Date, Derive::Day},
        {"Date", "FDATE", Kind::Date},
        {"Time", "FIDATE", Kind::Time},
        {"SITE", "SITE", Kind::Text},
        {"Contact Id", "CONTACT", Kind::Int},
        {"Id", "ID", Kind::Int},
        {"Acc#", "SID", Kind::Text},
        {"Curr Fac", "CURRFAC", Kind::Int},
        {"MYPRN", "MYPRN", Kind::Text},
        {"Chef", "EXTRANOTE", Kind::Text},
        {"QTY", "QTY", Kind::Money, Derive::None, true},
        {"PACK", "PACK", Kind::Money, Derive::None, true},
        {"PRICE", "PRICE", Kind::Money, Derive::None, true},
        {"Discount", "DISCOUNT", Kind::Money, Derive::None, true},
        {"Vat", "VAT", Kind::Money, Derive::None, true},
        {"Vat Amount", "VATAMOUNT", Kind::Money, Derive::None, true},
        {"All QTy", "ALLQTY", Kind::Money, Derive::None, true},
        {"TOTAL", "TOTAL", Kind::Money, Derive::None, true},
    };
    return defs;
}

const FieldDef* findField(const QString& name) {
    for (const FieldDef& d : fieldDefs())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

QString Dimension::text(int code) const {
    // Code 0 and codes outside the table show "[Null]". Other values are formatted by type; for
    // example, a Time of 13:05 shows as "1:05 PM".
    if (code <= 0 || code >= int(values.size())) return QStringLiteral("[Null]");
    const db::Value& v = values[size_t(code)];
    switch (v.type()) {
        case db::Type::Date:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case db::Type::Time:
            return v.toTime().toString(QStringLiteral("h:mm AP"));
        case db::Type::Timestamp:
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        case db::Type::Money:
            return v.toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
        default:
            return v.toString();
    }
}

namespace {

// The key of a value inside one column's dictionary.
int64_t key64(const db::Value& v) {
    // Dates become Julian day numbers, times become milliseconds since midnight, timestamps become
    // milliseconds since the epoch, and money becomes its raw amount. Values with the same key
    // share one dictionary entry.
    switch (v.type()) {
        case db::Type::Money:
            return v.toMoney().raw();
        case db::Type::Date:
            return v.toDate().toJulianDay();
        case db::Type::Time:
            return v.toTime().msecsSinceStartOfDay();
        case db::Type::Timestamp:
            return v.toDateTime().toMSecsSinceEpoch();
        default:
            return v.toInt();
    }
}

// Builds a column's dictionary as rows arrive, then sorts it.
class DimensionBuilder {
public:
    explicit DimensionBuilder(size_t rows) {
        dim_ = std::make_shared<Dimension>();
        dim_->codes.reserve(rows);
        // Slot 0 of `values` is an empty Value kept for null, so real values start at code 1.
        dim_->values.emplace_back();
    }
    int32_t codeOf(const db::Value& v) {
        // The first sighting of a value takes the next free code, and later sightings reuse it:
        // "A", "B", "A" give codes 1, 2, 1. Text is keyed by its string, other types by key64.
        if (v.isNull()) return 0;
        if (v.type() == db::Type::Text) {
            auto it = texts_.find(v.toString());
            if (it != texts_.end()) return it.value();
            const int32_t c = int32_t(dim_->values.size());
            texts_.insert(v.toString(), c);
            dim_->values.push_back(v);
            return c;
        }
        const int64_t k = key64(v);
        auto it = others_.find(k);
        if (it != others_.end()) return it->second;
        const int32_t c = int32_t(dim_->values.size());
        others_.emplace(k, c);
        dim_->values.push_back(v);
        return c;
    }
    // Appends a code, for a column read in row order during the first reading.
    void add(const db::Value& v) { dim_->codes.push_back(codeOf(v)); }
    // The values and codes as added, not yet sorted.
    // Codes filled in by row, for a column read after the first.
    void resizeCodes(size_t rows) { dim_->codes.assign(rows, 0); }
    // Fills a given row, for a later reading after resizeCodes. Rows the reading skips keep code
    // 0.
    void set(size_t row, const db::Value& v) { dim_->codes[row] = codeOf(v); }
    void addNull() { dim_->codes.push_back(0); }
    std::shared_ptr<Dimension> finish() {
        // Codes are only final after this sort; codes taken before it must not be kept.
        sortDimension(*dim_);
        return dim_;
    }
    // Renumbers the values in their order.
    static void sortDimension(Dimension& d) {
        const size_t n = d.values.size();
        std::vector<int32_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        // The sort starts after slot 0, so null keeps code 0. For values [null, "B", "A"] and
        // codes [1, 2, 0], order becomes [0, 2, 1], remap becomes [0, 2, 1], values become [null,
        // "A", "B"] and codes become [2, 1, 0].
        std::sort(order.begin() + 1, order.end(),
                  [&](int32_t a, int32_t b) { return d.values[size_t(a)].compare(d.values[size_t(b)]) < 0; });
        std::vector<int32_t> remap(n);
        std::vector<db::Value> sorted(n);
        for (size_t i = 0; i < n; ++i) {
            remap[size_t(order[i])] = int32_t(i);
            sorted[i] = d.values[size_t(order[i])];
        }
        for (int32_t& c : d.codes) c = remap[size_t(c)];
        d.values = std::move(sorted);
    }

private:
    std::shared_ptr<Dimension> dim_;
    QHash<QString, int32_t> texts_;
    std::unordered_map<int64_t, int32_t> others_;
};

QString columnExpression(const QString& column) {
    // MY_HOUR is not read from a stored column; it is computed from FIDATE under the same name.
    // Every other column is selected as it is.
    if (column == QLatin1String("MY_HOUR")) return QStringLiteral("extract(hour from fidate) as MY_HOUR");
    return column;
}

}  // namespace

Outcome Data::load(db::Connection& pos, const CubeQuery& query, QDate from, QDate to,
                   const QStringList& fieldNames) {
    // Every cached column and the last error are cleared, so columns read for an earlier query
    // never mix with this one.
    pos_ = &pos;
    query_ = query;
    from_ = from;
    to_ = to;
    loaded_ = false;
    ids_.clear();
    rowOf_.clear();
    dims_.clear();
    sums_.clear();
    error_ = Outcome::done();
    if (query_.table().isEmpty())
        return Outcome::failed(QStringLiteral("The cube's query names no table."), query_.sql.value(0));
    QStringList columns;
    for (const QString& f : fieldNames)
        if (const FieldDef* d = findField(f); d && !columns.contains(d->column)) columns << d->column;
    // loaded_ is false here, so loadColumns does the first reading, which fixes the rows, even
    // when no column is wanted.
    if (!loadColumns(columns)) return error_;
    return Outcome::done();
}

namespace {

// The table's lines as the query limits them, with `select` as the columns
// and `tail` after the query's own lines (its "order by" left out).
db::ParsedSql linesSql(const CubeQuery& q, const QStringList& select, const QString& tail = {}) {
    QString sql = QStringLiteral("select %1 from %2").arg(select.join(QStringLiteral(", ")), q.table());
    for (int i = 1; i < q.sql.size(); ++i) {
        if (q.sql[i].trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive)) continue;
        sql += u'\n' + q.sql[i];
    }
    if (!tail.isEmpty()) sql += u'\n' + tail;
    return db::parseNamedParams(sql);
}

std::unique_ptr<db::Statement> runLines(db::Connection& c, const db::ParsedSql& sql, QDate from, QDate to) {
    auto st = c.prepare(sql.sql);
    st->setReadOnly(true);
    for (int i = 0; i < sql.paramNames.size(); ++i) {
        const QString p = sql.paramNames[i].toLower();
        // Parameters are bound by position. "fromdate" (in any case) gets `from`, and every other
        // name gets `to`.
        st->bind(i, p == QLatin1String("fromdate") ? db::Value(from) : db::Value(to));
    }
    st->execute();
    return st;
}

bool isMeasureColumn(const QString& column) {
    for (const FieldDef& d : fieldDefs())
        if (d.column == column && d.measure) return true;
    return false;
}

}  // namespace

Outcome Data::loadGrouped(db::Connection& pos, const CubeQuery& query, QDate from, QDate to,
                          const QStringList& dimensionFields, const QStringList& measureFields) {
    query_ = query;
    from_ = from;
    to_ = to;
    // With pos_ null and loaded_ true, loadColumns refuses every column not read here, so
    // dimension and measure return null for any other field.
    pos_ = nullptr;  // nothing more is read into grouped lines
    loaded_ = true;
    ids_.clear();
    rowOf_.clear();
    dims_.clear();
    sums_.clear();
    error_ = Outcome::done();
    if (query_.table().isEmpty())
        return Outcome::failed(QStringLiteral("The cube's query names no table."), query_.sql.value(0));
    QStringList dimColumns, measureColumns, select, groups;
    for (const QString& f : dimensionFields) {
        const FieldDef* d = findField(f);
        // A measure cannot be a grouping field, and an unknown name is refused before anything is
        // read.
        if (!d || d->measure) return Outcome::refused(QStringLiteral("%1 cannot be grouped").arg(f));
        if (dimColumns.contains(d->column)) continue;
        dimColumns << d->column;
        select << columnExpression(d->column);
        // Groups are written as select positions: ITEM and MY_HOUR give "group by 1,2". Sums
        // follow the grouping columns, so measure k is read at position dims.size() + k.
        groups << QString::number(select.size());
    }
    for (const QString& f : measureFields) {
        const FieldDef* d = findField(f);
        if (!d || !d->measure) return Outcome::refused(QStringLiteral("Unknown measure %1").arg(f));
        if (measureColumns.contains(d->column)) continue;
        measureColumns << d->column;
        select << QStringLiteral("sum(%1)").arg(d->column);
    }
    const db::ParsedSql sql = linesSql(
        query_, select, groups.isEmpty() ? QString() : QStringLiteral("group by ") + groups.join(u','));
    try {
        auto st = runLines(pos, sql, from_, to_);
        std::vector<std::unique_ptr<DimensionBuilder>> dims;
        for (int k = 0; k < dimColumns.size(); ++k) dims.push_back(std::make_unique<DimensionBuilder>(0));
        std::vector<std::shared_ptr<std::vector<int64_t>>> sums;
        for (int k = 0; k < measureColumns.size(); ++k)
            sums.push_back(std::make_shared<std::vector<int64_t>>());
        int32_t n = 0;
        while (st->fetch()) {
            // Each fetched group becomes one row with ID equal to its index. rowOf_ stays empty,
            // because nothing is matched by ID later.
            ids_.push_back(n++);
            for (size_t k = 0; k < dims.size(); ++k) dims[k]->add(st->value(int(k)));
            for (size_t k = 0; k < sums.size(); ++k)
                sums[k]->push_back(st->value(int(dims.size() + k)).toMoney().raw());
        }
        for (int k = 0; k < dimColumns.size(); ++k) dims_.insert(dimColumns[k], dims[size_t(k)]->finish());
        for (int k = 0; k < measureColumns.size(); ++k) sums_.insert(measureColumns[k], sums[size_t(k)]);
    } catch (const std::exception& e) {
        error_ = Outcome::failed(QStringLiteral("The sold lines could not be read."), e);
        qWarning() << "cube:" << e.what();
        return error_;
    }
    return Outcome::done();
}

bool Data::loadColumns(const QStringList& columns) {
    QStringList wanted;
    for (const QString& c : columns)
        if (!dims_.contains(c) && !sums_.contains(c) && !wanted.contains(c)) wanted << c;
    // The first reading happens whenever nothing has been loaded yet, even with no columns wanted,
    // because it fixes the rows and their IDs.
    const bool first = !loaded_;
    if (wanted.isEmpty() && !first) return true;
    // Without a connection (after loadGrouped), a column not yet held cannot be read.
    if (!pos_) return false;  // grouped lines: nothing more to read

    QStringList select = {QStringLiteral("ID")};
    for (const QString& c : wanted) select << columnExpression(c);
    const db::ParsedSql sql = linesSql(query_, select);
    // isMoney[k] is the column's measure flag, and only one of dims[k] and sums[k] is made for it.
    std::vector<bool> isMoney;
    for (const QString& c : wanted) isMoney.push_back(isMeasureColumn(c));
    try {
        auto st = runLines(*pos_, sql, from_, to_);
        std::vector<std::unique_ptr<DimensionBuilder>> dims;
        std::vector<std::shared_ptr<std::vector<int64_t>>> sums;
        // During the first reading the row count is unknown, so vectors grow by append. Later
        // readings size them to ids_, with 0 (null code, zero sum) for rows the query no longer
        // returns.
        const size_t rows = first ? 0 : ids_.size();
        for (bool money : isMoney) {
            dims.push_back(money ? nullptr : std::make_unique<DimensionBuilder>(rows));
            sums.push_back(money ? std::make_shared<std::vector<int64_t>>(rows, 0) : nullptr);
            if (!money && !first) dims.back()->resizeCodes(rows);
        }
        // A later column finds its rows by ID: a line added since the first
        // reading is left out, a line gone since stays empty.
        while (st->fetch()) {
            // The stop flag is checked on each row. The throw reaches the catch below, which
            // records error_ and returns false.
            if (cancel_ && cancel_->load()) throw std::runtime_error("the reading was stopped");
            // Column 0 is always ID, and wanted column k is at position k + 1.
            const int32_t id = int32_t(st->value(0).toInt());
            size_t at = 0;
            if (first) {
                at = ids_.size();
                ids_.push_back(id);
            } else {
                const auto found = rowIndex(id);
                if (!found) continue;
                at = size_t(*found);
            }
            for (size_t k = 0; k < isMoney.size(); ++k) {
                const db::Value v = st->value(int(k) + 1);
                if (isMoney[k]) {
                    if (first)
                        sums[k]->push_back(v.toMoney().raw());
                    else
                        (*sums[k])[at] = v.toMoney().raw();
                } else if (first) {
                    dims[k]->add(v);
                } else {
                    dims[k]->set(at, v);
                }
            }
        }
        if (first) {
            // rowOf_ is filled only after the first reading; every later reading finds its rows
            // through it.
            rowOf_.reserve(ids_.size());
            for (size_t r = 0; r < ids_.size(); ++r) rowOf_.emplace(ids_[r], int32_t(r));
            loaded_ = true;
        }
        // Columns are published only after the whole reading succeeds, so a failed or stopped
        // reading leaves dims_ and sums_ as they were.
        for (size_t k = 0; k < isMoney.size(); ++k) {
            if (isMoney[k])
                sums_.insert(wanted[int(k)], sums[k]);
            else
                dims_.insert(wanted[int(k)], dims[k]->finish());
        }
        return true;
    } catch (const std::exception& e) {
        error_ = Outcome::failed(QStringLiteral("The sold lines could not be read."), e);
        qWarning() << "cube:" << e.what();
        return false;
    }
}

std::optional<int32_t> Data::rowIndex(int32_t id) const {
    // IDs absent from the first reading give no row.
    const auto it = rowOf_.find(id);
    if (it == rowOf_.end()) return std::nullopt;
    return it->second;
}

const Dimension* Data::dimension(const QString& field) {
    const FieldDef* d = findField(field);
    if (!d) return nullptr;
    // A derived field is cached under its own name (e.g. "Month_Date"). A money field used as a
    // dimension is cached under its column plus "#values", and any other field under its column.
    if (d->derive != Derive::None) {
        const QString key = d->name;
        if (auto it = dims_.find(key); it != dims_.end()) return it->get();
        const Dimension* base = nullptr;
        if (!dims_.contains(d->column) && !loadColumns({d->column})) return nullptr;
        base = dims_.value(d->column).get();
        if (!base) return nullptr;
        // Month or day of each date, renumbered over the dates' codes.
        auto derived = std::make_shared<Dimension>();
        derived->values.emplace_back();
        // Maps each date code to a month or day code; index 0 stays 0, so a null date stays null.
        // Dates 3 Jan, 17 Jan and 5 Feb give months 1, 1, 2, so two values and codes 1, 1, 2.
        std::vector<int32_t> map(base->values.size(), 0);
        std::unordered_map<int, int32_t> seen;
        for (size_t c = 1; c < base->values.size(); ++c) {
            const QDate day = base->values[c].toDate();
            const int part = d->derive == Derive::Month ? day.month() : day.day();
            auto it = seen.find(part);
            if (it == seen.end()) {
                it = seen.emplace(part, int32_t(derived->values.size())).first;
                derived->values.emplace_back(int64_t(part));
            }
            map[c] = it->second;
        }
        derived->codes.reserve(base->codes.size());
        for (int32_t c : base->codes) derived->codes.push_back(map[size_t(c)]);
        // Sorting the integer values puts parts in numeric order, so month 2 follows month 1
        // whichever date came first.
        DimensionBuilder::sortDimension(*derived);
        dims_.insert(key, derived);
        return derived.get();
    }
    if (d->measure) {
        // A money field used as a row or column: its values, not its sum.
        const QString key = d->column + QStringLiteral("#values");
        if (auto it = dims_.find(key); it != dims_.end()) return it->get();
        // Reads the money column first if needed. Equal amounts then share one code, and a null
        // amount already became 0 in the raw vector.
        const std::vector<int64_t>* raw = measure(field);
        if (!raw) return nullptr;
        DimensionBuilder b(raw->size());
        for (int64_t r : *raw) b.add(db::Value(Money::fromRaw(r)));
        auto dim = b.finish();
        dims_.insert(key, dim);
        return dim.get();
    }
    if (!dims_.contains(d->column) && !loadColumns({d->column})) return nullptr;
    return dims_.value(d->column).get();
}

const std::vector<int64_t>* Data::measure(const QString& field) {
    const FieldDef* d = findField(field);
    // Only measure fields have sums; any other name returns null without reading.
    if (!d || !d->measure) return nullptr;
    if (!sums_.contains(d->column) && !loadColumns({d->column})) return nullptr;
    return sums_.value(d->column).get();
}

Slice Slice::standard() {
    Slice s;
    s.filterFields = {QStringLiteral("Month_Date"), QStringLiteral("SITE"), QStringLiteral("Day_Date"),
                      QStringLiteral("Time"), QStringLiteral("Contact Id")};
    s.rowFields = {QStringLiteral("Autono"), QStringLiteral("Item"), QStringLiteral("Barcode"),
                   QStringLiteral("DESCR"), QStringLiteral("MY_HOUR")};
    // The first member is the caption shown and the second the field read, so "Qty" sums "All
    // QTy".
    s.measures = {{QStringLiteral("Qty"), QStringLiteral("All QTy")},
                  {QStringLiteral("Total"), QStringLiteral("TOTAL")}};
    return s;
}

QString Pivot::rowText(int node) const {
    const Node& n = nodes[size_t(node)];
    // The root has level -1.
    if (n.level < 0) return QStringLiteral("Grand Total");
    return rowDims[size_t(n.level)]->text(n.code);
}

QString Pivot::columnText(int columnKey) const {
    QStringList parts;
    const auto& key = columnKeys[size_t(columnKey)];
    // One text per column field, joined with " / ", such as "Main / 12".
    for (size_t i = 0; i < key.size(); ++i) parts << columnDims[i]->text(key[i]);
    return parts.join(QStringLiteral(" / "));
}

// Groups thousands and puts a minus before negative amounts.
QString formatMeasure(int64_t raw) {
    return Money::fromRaw(raw).format(QStringLiteral("#,0.00;-#,0.00"));
}

ChartData chartData(const Pivot& pivot, int maxCategories, int maxSets) {
    ChartData d;
    // An empty pivot, no measure or no row field gives empty chart data.
    if (pivot.nodes.empty() || pivot.measures.isEmpty() || pivot.rowFields.isEmpty()) return d;
    // Categories are the root's children, the first row level. allCategories keeps the full count
    // after maxCategories caps what is drawn.
    d.allCategories = pivot.nodes[0].childCount;
    const int categories = std::min(d.allCategories, maxCategories);
    for (int c = 0; c < categories; ++c) d.categories << pivot.rowText(pivot.child(0, c));
    // The first measure only: bars of different measures (a quantity and
    // an amount) would share one value axis.
    const int keys = int(pivot.columnKeys.size());
    for (int k = 0; k < keys && int(d.sets.size()) < maxSets; ++k) {
        ChartSet set;
        set.name = pivot.columnFields.isEmpty() ? pivot.measures[0].caption : pivot.columnText(k);
        // One set per column key up to maxSets; the third argument 0 picks the first measure.
        for (int c = 0; c < categories; ++c) set.values.push_back(pivot.sum(pivot.child(0, c), k, 0));
        d.sets.push_back(std::move(set));
    }
    return d;
}

ChartAxis chartAxis(double lowest, double highest) {
    // The axis always includes zero.
    lowest = std::min(lowest, 0.0);
    highest = std::max(highest, 0.0);
    double span = highest - lowest;
    if (!(span > 0)) span = 1;
    // A step of 1, 2 or 5 times a power of ten giving about five intervals.
    const double rough = span / 5;
    // For lowest 0 and highest 730: span 730, rough 146, power 2, magnitude 100, norm 1.46, so
    // unit 2 and step 200. below is 0, above is ceil(3.65) = 4, so the axis runs 0 to 800 with 5
    // ticks.
    const int power = int(std::floor(std::log10(rough)));
    const double magnitude = std::pow(10.0, power);
    const double norm = rough / magnitude;
    const double unit = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    ChartAxis a;
    a.step = unit * magnitude;
    // A unit of 10 makes the step 10^(power+1), so one fewer decimal is needed. A step of 0.5
    // (power -1) gives 1 decimal, and any step of 1 or more gives 0.
    a.decimals = std::max(0, unit == 10 ? -(power + 1) : -power);
    // A little slack so that a value sitting on a tick (up to rounding)
    // does not add a step.
    const double eps = a.step * 1e-9;
    const long long below = (long long)std::floor((lowest + eps) / a.step);
    long long above = (long long)std::ceil((highest - eps) / a.step);
    // When all values are zero, both bounds round to 0; this keeps at least one interval.
    if (above == below) above = below + 1;
    a.bottom = double(below) * a.step;
    a.top = double(above) * a.step;
    a.ticks = int(above - below) + 1;
    return a;
}

Outcome buildPivot(Data& data, const Slice& slice, Pivot& out) {
    // Clears the pivot first, so an early return leaves no part of an earlier one.
    out = Pivot();
    out.rowFields = slice.rowFields;
    out.columnFields = slice.columnFields;
    out.measures = slice.measures;
    const size_t rows = size_t(data.rowCount());

    auto dims = [&](const QStringList& names, std::vector<const Dimension*>& into) -> Outcome {
        for (const QString& n : names) {
            const Dimension* d = data.dimension(n);
            if (!d) {
                // A field whose column failed to load reports the load error rather than calling
                // the field unknown.
                if (!data.lastError().ok()) return data.lastError();
                return Outcome::refused(QStringLiteral("Unknown field %1").arg(n));
            }
            into.push_back(d);
        }
        return Outcome::done();
    };
    if (Outcome o = dims(slice.rowFields, out.rowDims); !o) return o;
    if (Outcome o = dims(slice.columnFields, out.columnDims); !o) return o;
    std::vector<const std::vector<int64_t>*> measures;
    for (const Measure& m : slice.measures) {
        const std::vector<int64_t>* v = data.measure(m.field);
        if (!v)
            return data.lastError().ok() ? Outcome::refused(QStringLiteral("Unknown measure %1").arg(m.field))
                                         : data.lastError();
        measures.push_back(v);
    }
    // Filters: every field with values left out, wherever it stands.
    std::vector<std::pair<const Dimension*, const QSet<int32_t>*>> filters;
    for (auto it = slice.excluded.begin(); it != slice.excluded.end(); ++it) {
        // `excluded` maps a field to the codes left out. Empty sets are skipped, and a filter
        // field need not be a row or column field.
        if (it.value().isEmpty()) continue;
        const Dimension* d = data.dimension(it.key());
        if (!d) return Outcome::refused(QStringLiteral("Unknown field %1").arg(it.key()));
        filters.emplace_back(d, &it.value());
    }

    std::vector<int32_t> passing;
    passing.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        bool pass = true;
        for (const auto& [d, out] : filters)
            if (out->contains(d->codes[r])) {
                pass = false;
                break;
            }
        if (pass) passing.push_back(int32_t(r));
    }
    out.passedRows = int(passing.size());

    // Column keys, in the order of their values.
    std::vector<int32_t> colOf(rows, 0);
    if (out.columnDims.empty()) {
        out.columnKeys.push_back({});
    } else {
        // The std::map orders keys by their code vectors, and codes follow value order after the
        // sort, so columns appear in value order. The limit is checked while keys grow, so the
        // pass stops early.
        std::map<std::vector<int32_t>, int32_t> keys;
        std::vector<int32_t> key(out.columnDims.size());
        for (int32_t r : passing) {
            for (size_t i = 0; i < key.size(); ++i) key[i] = out.columnDims[i]->codes[size_t(r)];
            keys.emplace(key, 0);
            if (int(keys.size()) > kMaxColumnKeys)
                return Outcome::refused(
                    QStringLiteral("Too many columns (more than %1): filter the column fields first.")
                        .arg(kMaxColumnKeys));
        }
        int32_t n = 0;
        for (auto& [k, index] : keys) {
            index = n++;
            out.columnKeys.push_back(k);
        }
        for (int32_t r : passing) {
            for (size_t i = 0; i < key.size(); ++i) key[i] = out.columnDims[i]->codes[size_t(r)];
            // Only passing rows get a column index; the others keep 0 and are never read.
            colOf[size_t(r)] = keys[key];
        }
    }
    const size_t levels = out.rowDims.size();
    const size_t nm = measures.size();
    // Each node owns `cells` sums starting at node × cells. Column key k and measure m sit at
    // offset k × nm + m.
    const size_t cells = out.columnKeys.size() * nm;

    // Rows sorted by their path of codes; a sweep then makes the tree.
    std::sort(passing.begin(), passing.end(), [&](int32_t a, int32_t b) {
        for (const Dimension* d : out.rowDims) {
            const int32_t ca = d->codes[size_t(a)], cb = d->codes[size_t(b)];
            if (ca != cb) return ca < cb;
        }
        return a < b;
    });
    out.nodes.push_back(Pivot::Node());
    // The root's cells come first.
    out.sums.assign(cells, 0);
    std::vector<int> path(levels, -1);  // the open node of each level
    auto addNode = [&](int level, int32_t code, int parent) {
        Pivot::Node n;
        n.level = level;
        n.code = code;
        n.parent = parent;
        out.nodes.push_back(n);
        out.sums.resize(out.sums.size() + cells, 0);
        return int(out.nodes.size()) - 1;
    };
    int32_t previous = -1;
    for (int32_t r : passing) {
        size_t from = 0;
        if (previous >= 0) {
            // `from` is the first level where this row's path differs from the previous row's. For
            // a previous row (A, x) and this row (A, y), from is 1, so A's open node is reused and
            // one child is added under it.
            while (from < levels &&
                   out.rowDims[from]->codes[size_t(r)] == out.rowDims[from]->codes[size_t(previous)])
                ++from;
        }
        for (size_t l = from; l < levels; ++l)
            path[l] = addNode(int(l), out.rowDims[l]->codes[size_t(r)], l == 0 ? 0 : path[l - 1]);
        previous = r;
        const size_t cell = size_t(colOf[size_t(r)]) * nm;
        for (size_t m = 0; m < nm; ++m) {
            const int64_t v = (*measures[m])[size_t(r)];
            // Each value goes to the root's cell and to every open node on the row's path.
            out.sums[cell + m] += v;
            for (size_t l = 0; l < levels; ++l) out.sums[size_t(path[l]) * cells + cell + m] += v;
        }
    }
    // Nodes were made depth first, so a node's children are not side by
    // side; give every node the range of its children in `childList`.
    std::vector<int> counts(out.nodes.size(), 0);
    // Counts children per parent; the root, index 0, is nobody's child.
    for (size_t i = 1; i < out.nodes.size(); ++i) ++counts[size_t(out.nodes[i].parent)];
    int start = 0;
    // Prefix sums give each node the start of its slice. The second pass fills slices in creation
    // order, which follows the sorted codes.
    for (size_t i = 0; i < out.nodes.size(); ++i) {
        out.nodes[i].firstChild = start;
        out.nodes[i].childCount = 0;
        start += counts[i];
    }
    out.childList.assign(size_t(start), 0);
    for (size_t i = 1; i < out.nodes.size(); ++i) {
        Pivot::Node& p = out.nodes[size_t(out.nodes[i].parent)];
        out.childList[size_t(p.firstChild + p.childCount++)] = int(i);
    }
    return Outcome::done();
}

}  // namespace cube
