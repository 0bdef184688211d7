#pragma once
// The sales cube without its window: sold lines loaded at once into compact
// columns (each value of a field stored once), and a slice of them (filter
// fields with the values they let through, row fields from outer to inner,
// column fields and measures) summed into a tree of rows.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/db/value.h"
#include "platform/outcome.h"

namespace db {
class Connection;
}

namespace cube {

// The cube's query as lines: the first names the table after its last
// "from", the second limits the period (":fromdate", ":todate") or is blank,
// the rest follow as they are.
struct CubeQuery {
    QStringList sql = {QStringLiteral("select  items3.*,extract (hour from fidate) as My_Hour   from items3"),
                       QStringLiteral("where fdate between :fromdate and :todate "),
                       QStringLiteral("order by id")};
    void setSqlLine(int index, const QString& text);
    // The table the lines are read from ("items3").
    QString table() const;
    bool hasPeriod() const { return !sql.value(1).trimmed().isEmpty(); }
};

enum class Kind { Text, Int, Money, Date, Time };
// How a field's value is made from its column.
enum class Derive { None, Month, Day };

struct FieldDef {
    QString name;    // as the slice names it ("Item", "Month_Date")
    QString column;  // the table's column ("ITEM", "FDATE")
    Kind kind = Kind::Text;
    Derive derive = Derive::None;
    bool measure = false;  // summable (money)
};
// Every field the cube knows, in the order they are offered.
const std::vector<FieldDef>& fieldDefs();
const FieldDef* findField(const QString& name);

// One field's values: a code per row (0 = null) into its distinct values,
// which are sorted so that a code's order is its value's order.
struct Dimension {
    std::vector<int32_t> codes;
    std::vector<db::Value> values;  // values[0] is null
    QString text(int code) const;   // as the cube shows it ("[Null]" for null)
};

class Data {
public:
    // Loads the lines of `query` (with the period when it has one) from the
    // POS database: the columns of `fieldNames` now, any other field the
    // first time it is asked for.
    Outcome load(db::Connection& pos, const CubeQuery& query, QDate from, QDate to,
                 const QStringList& fieldNames);
    int rowCount() const { return int(ids_.size()); }
    // The values of a field (loaded on first use). Null when unknown.
    const Dimension* dimension(const QString& field);
    // Money measures as raw 1/10,000 units per row.
    const std::vector<int64_t>* measure(const QString& field);
    Outcome lastError() const { return error_; }

    // The lines summed by the database over `dimensionFields`: one row per
    // group with the sums of `measureFields`. Quick to read; no other field
    // can be asked for afterwards.
    Outcome loadGrouped(db::Connection& pos, const CubeQuery& query, QDate from, QDate to,
                        const QStringList& dimensionFields, const QStringList& measureFields);

    // Reading stops (failing) once `*stop` is true.
    void setCancel(const std::atomic<bool>* stop) { cancel_ = stop; }

private:
    bool loadColumns(const QStringList& columns);
    const std::atomic<bool>* cancel_ = nullptr;
    std::optional<int32_t> rowIndex(int32_t id) const;
    db::Connection* pos_ = nullptr;
    bool loaded_ = false;
    std::unordered_map<int32_t, int32_t> rowOf_;  // ID -> row
    CubeQuery query_;
    QDate from_, to_;
    std::vector<int32_t> ids_;
    QHash<QString, std::shared_ptr<Dimension>> dims_;             // by column (or derived field)
    QHash<QString, std::shared_ptr<std::vector<int64_t>>> sums_;  // by column
    Outcome error_;
};

struct Measure {
    QString caption;  // "Qty"
    QString field;    // "All QTy"
};

struct Slice {
    QStringList filterFields;
    QStringList rowFields;     // outer to inner
    QStringList columnFields;  // outer to inner
    QList<Measure> measures;
    // Values left out, by field: codes of the field's dimension.
    QHash<QString, QSet<int32_t>> excluded;
    // The cube's first layout.
    static Slice standard();
};

// The summed slice. Row nodes form a tree (children of a node are
// contiguous and sorted); each node holds one sum per column key and
// measure.
struct Pivot {
    struct Node {
        int level = -1;  // -1: the grand total
        int32_t code = 0;
        int parent = -1;
        int firstChild = -1;
        int childCount = 0;
    };
    std::vector<Node> nodes;  // nodes[0] is the grand total
    // Children of node n: childList[n.firstChild .. n.firstChild + n.childCount).
    std::vector<int> childList;
    int child(int node, int index) const { return childList[size_t(nodes[size_t(node)].firstChild + index)]; }
    std::vector<int64_t> sums;                     // nodes × columnKeys × measures
    std::vector<std::vector<int32_t>> columnKeys;  // codes of the column fields
    QStringList rowFields, columnFields;
    QList<Measure> measures;
    std::vector<const Dimension*> rowDims, columnDims;
    int passedRows = 0;

    int cellsPerNode() const { return int(columnKeys.size() * size_t(measures.size())); }
    int64_t sum(int node, int columnKey, int measure) const {
        return sums[size_t(node) * size_t(cellsPerNode()) + size_t(columnKey) * size_t(measures.size()) +
                    size_t(measure)];
    }
    QString rowText(int node) const;
    QString columnText(int columnKey) const;
};

// At most this many column keys: more is refused (filter first).
inline constexpr int kMaxColumnKeys = 400;

// Sums the slice over the data. Refused when a field is unknown or there
// would be too many column keys.
Outcome buildPivot(Data& data, const Slice& slice, Pivot& out);

// The measures' display ("%2.2n"): 1,234.50.
QString formatMeasure(int64_t raw);

// The bars of the chart: categories from the outer row field (at most
// `maxCategories`), one set per column key and checked measure (at most
// `maxSets`), each value the category's sum.
struct ChartSet {
    QString name;
    std::vector<int64_t> values;  // raw 1/10,000 units, one per category
};
struct ChartData {
    QStringList categories;
    std::vector<ChartSet> sets;
    int allCategories = 0;  // before the limit
};
ChartData chartData(const Pivot& pivot, int maxCategories, int maxSets);

// The value axis of the chart: from `bottom` to `top` in `ticks` - 1 equal
// steps, every tick a round value shown exactly with `decimals` places, and
// covering zero and every value so that bars read true against it.
struct ChartAxis {
    double bottom = 0;
    double top = 1;
    double step = 1;
    int ticks = 2;
    int decimals = 0;
};
ChartAxis chartAxis(double lowest, double highest);

}  // namespace cube
