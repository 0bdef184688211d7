#include "sale/stockindex.h"

#include <QDebug>
#include <algorithm>
#include <map>
#include <string_view>

#include "data/db/connection.h"

namespace sale {

namespace {

constexpr char kBetween = '\x1f';  // ends DESCR1 in a segment
constexpr char kEnd = '\x1e';      // ends DESCR2

std::string bytes(const QString& s) {
    return s.toStdString();
}

// "=" in the database ignores trailing blanks.
std::string padless(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n).toStdString();
}

std::map<QString, std::shared_ptr<StockIndex>>& registry() {
    static std::map<QString, std::shared_ptr<StockIndex>> r;
    return r;
}

// The database's order of texts: byte by byte (UTF-8 keeps the order of the
// characters), trailing blanks ignored.
std::string_view unpadded(std::string_view a) {
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    return a;
}

int orderCompare(std::string_view a, std::string_view b) {
    return unpadded(a).compare(unpadded(b));
}

// Beyond this many changes at one look, the order is sorted afresh rather
// than kept item by item.
constexpr size_t kKeptChanges = 1000;

const char* const kColumns = "ITEM, DESCR1, DESCR2, BARCODE1, BARCODE2, BARCODE3, BARCODE4";

// Running transactions whose changes are looked for one by one; beyond
// this many, everything from the oldest of them on is read.
constexpr size_t kMostOpen = 200;

}  // namespace

StockIndex* StockIndex::of(db::Connection& c) {
    auto& r = registry();
    const QString key = c.databaseName();
    if (auto it = r.find(key); it != r.end()) return it->second.get();
    if (!c.tableExists(QStringLiteral("STOCKSEEN"))) return nullptr;
    auto index = std::make_shared<StockIndex>();
    index->load(c);
    return (r[key] = std::move(index)).get();
}

void StockIndex::forgetAll() {
    registry().clear();
}

StockIndex::Running StockIndex::running(db::Connection& c) {
    // One statement, so one look at the monitoring tables: every
    // transaction older than this statement's own is either finished,
    // and what it committed is read by the statements that follow, or
    // listed here as still running. The till's user (SYSDBA) sees every
    // connection's transactions; any other user sees only its own, and
    // then everything from the oldest running transaction on is read.
    const db::Result r = c.query(
        QStringLiteral("select current_transaction, current_user, d.mon$oldest_active, t.mon$transaction_id "
                       "from mon$database d left join mon$transactions t "
                       "on t.mon$read_only = 0 and t.mon$transaction_id < current_transaction"));
    Running now;
    if (r.rows.empty()) return now;
    const db::Row& first = r.rows.front();
    if (first[1].toString().trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0) {
        now.next = first[2].toInt();
        return now;
    }
    now.next = first[0].toInt();
    for (const db::Row& row : r.rows)
        if (!row[3].isNull()) now.open.push_back(row[3].toInt());
    std::sort(now.open.begin(), now.open.end());
    // A list this long is read from its oldest on instead, as a whole.
    if (now.open.size() > kMostOpen) {
        now.next = now.open.front();
        now.open.clear();
    }
    return now;
}

void StockIndex::load(db::Connection& c) {
    QElapsedTimer clock;
    clock.start();
    // What commits after this look is read at the next one; everything
    // committed before it is in what follows.
    const Running now = running(c);
    const db::Result rows = c.query(QStringLiteral("select %1 from STOCK").arg(QLatin1String(kColumns)));
    items_.reserve(rows.rows.size());
    segments_.reserve(rows.rows.size());
    byCode_.reserve(rows.rows.size());
    text_.reserve(rows.rows.size() * 40);
    for (const db::Row& row : rows.rows)
        put(row[0].toString(), row[1].toString(), !row[1].isNull(),
            row[2].isNull() ? QString() : row[2].toString(),
            {row[3].isNull() ? QString() : row[3].toString(), row[4].isNull() ? QString() : row[4].toString(),
             row[5].isNull() ? QString() : row[5].toString(),
             row[6].isNull() ? QString() : row[6].toString()});
    sortOrder();
    next_ = now.next;
    pending_ = now.open;
    loadMs_ = clock.elapsed();
}

std::vector<db::Row> StockIndex::changes(db::Connection& c, bool onlyWhetherAny) {
    // Prepared once for each length of the list of running transactions:
    // preparing takes a transaction of its own, which the database notes on
    // disk, and this runs before every search.
    auto run = [&] {
        if (!probe_ || preparedOn_ != &c || preparedFor_ != pending_.size()) {
            probe_.reset();
            changed_.reset();
            QString where = QStringLiteral("where X.TX >= ?");
            if (!pending_.empty())
                where += QStringLiteral(" or X.TX in (?") +
                         QStringLiteral(", ?").repeated(qsizetype(pending_.size()) - 1) + u')';
            probe_ = c.prepare(QStringLiteral("select first 1 X.TX from STOCKSEEN X ") + where);
            changed_ = c.prepare(
                QStringLiteral("select S.ITEM, S.DESCR1, S.DESCR2, S.BARCODE1, S.BARCODE2, S.BARCODE3, "
                               "S.BARCODE4 from STOCKSEEN X join STOCK S on S.ITEM = X.ITEM ") +
                where);
            preparedOn_ = &c;
            preparedFor_ = pending_.size();
        }
        db::Statement& st = onlyWhetherAny ? *probe_ : *changed_;
        QList<db::Value> params{db::Value(next_)};
        for (const int64_t tx : pending_) params << db::Value(tx);
        st.bindAll(params);
        st.execute();
        std::vector<db::Row> rows;
        while (st.fetch()) {
            db::Row row;
            for (int i = 0; i < st.columnCount(); ++i) row.push_back(st.value(i));
            rows.push_back(std::move(row));
            if (onlyWhetherAny) break;
            ++changesRead_;
        }
        st.reset();
        return rows;
    };
    try {
        return run();
    } catch (const std::exception& e) {
        // A statement of a connection that has gone: prepare it afresh.
        qWarning() << "item index: reading the changes again:" << e.what();
        probe_.reset();
        return run();
    }
}

void StockIndex::catchUp(db::Connection& c) {
    // Nothing changed: one look along the index of STOCKSEEN.
    if (changes(c, true).empty()) return;
    // The running transactions are taken before the changes are read: one
    // that commits in between has its changes read now and, being noted
    // as running, once more at the next look; none is missed. Every other
    // change is read once, however long another connection keeps its
    // transaction open.
    const Running now = running(c);
    const std::vector<db::Row> rows = changes(c, false);
    if (rows.size() > kKeptChanges) orderKept_ = false;
    for (const db::Row& row : rows)
        put(row[0].toString(), row[1].toString(), !row[1].isNull(),
            row[2].isNull() ? QString() : row[2].toString(),
            {row[3].isNull() ? QString() : row[3].toString(), row[4].isNull() ? QString() : row[4].toString(),
             row[5].isNull() ? QString() : row[5].toString(),
             row[6].isNull() ? QString() : row[6].toString()});
    if (!orderKept_) sortOrder();
    next_ = now.next;
    pending_ = now.open;
    if (segments_.size() > 2 * items_.size() + 1024) compact();
}

void StockIndex::put(const QString& code, const QString& d1, bool hasD1, const QString& d2,
                     const QStringList& barcodes) {
    const std::string key = bytes(code);
    uint32_t at;
    if (auto it = byCode_.find(key); it != byCode_.end()) {
        at = it->second;
        unlist(at);
        // Its old barcodes no longer find it.
        const std::string old = items_[at].barcodes;
        for (size_t from = 0, end; (end = old.find(kBetween, from)) != std::string::npos; from = end + 1) {
            auto [first, last] = byBarcode_.equal_range(old.substr(from, end - from));
            for (auto i = first; i != last; ++i)
                if (i->second == at) {
                    byBarcode_.erase(i);
                    break;
                }
        }
    } else {
        at = uint32_t(items_.size());
        items_.emplace_back();
        items_[at].code = key;
        byCode_.emplace(key, at);
        codes_.emplace_back(key, at);
        codesSorted_ = false;
    }
    Item& item = items_[at];
    item.hasDescr1 = hasD1;
    item.hasDescr2 = !d2.isNull();
    Segment seg;
    seg.start = uint32_t(text_.size());
    text_ += bytes(d1);
    text_ += kBetween;
    seg.second = uint32_t(text_.size());
    text_ += bytes(d2);
    text_ += kEnd;
    seg.item = at;
    item.segment = uint32_t(segments_.size());
    segments_.push_back(seg);
    item.barcodes.clear();
    for (const QString& b : barcodes) {
        if (b.isNull()) continue;
        const std::string code = padless(b);
        item.barcodes += code;
        item.barcodes += kBetween;
        byBarcode_.emplace(code, at);
    }
    list(at);
}

bool StockIndex::before(uint32_t a, uint32_t b) const {
    const Item& x = items_[a];
    const Item& y = items_[b];
    if (x.hasDescr1 != y.hasDescr1) return !x.hasDescr1;
    if (x.hasDescr1)
        if (const int c = orderCompare(descr1Of(x), descr1Of(y))) return c < 0;
    return x.code < y.code;
}

void StockIndex::sortOrder() {
    // The order of before(), with each item's text looked up once.
    struct Key {
        std::string_view descr;  // unpadded DESCR1
        const std::string* code;
        uint32_t item;
        bool hasDescr;
    };
    std::vector<Key> keys;
    keys.reserve(items_.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        keys.push_back(
            {item.hasDescr1 ? unpadded(descr1Of(item)) : std::string_view(), &item.code, i, item.hasDescr1});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.hasDescr != b.hasDescr) return !a.hasDescr;
        if (const int c = a.descr.compare(b.descr)) return c < 0;
        return *a.code < *b.code;
    });
    order_.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order_[i] = keys[i].item;
    orderKept_ = true;
}

void StockIndex::unlist(uint32_t at) {
    if (!orderKept_) return;
    const auto i = std::lower_bound(order_.begin(), order_.end(), at,
                                    [this](uint32_t a, uint32_t b) { return before(a, b); });
    if (i != order_.end() && *i == at)
        order_.erase(i);
    else
        orderKept_ = false;  // not where it should be: sort afresh
}

void StockIndex::list(uint32_t at) {
    if (!orderKept_) return;
    order_.insert(std::upper_bound(order_.begin(), order_.end(), at,
                                   [this](uint32_t a, uint32_t b) { return before(a, b); }),
                  at);
}

std::string_view StockIndex::descr1Of(const Item& item) const {
    const Segment& seg = segments_[item.segment];
    return std::string_view(text_).substr(seg.start, seg.second - 1 - seg.start);
}

void StockIndex::compact() {
    std::string text;
    std::vector<Segment> segments;
    text.reserve(text_.size() / 2);
    segments.reserve(items_.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Segment& old = segments_[items_[i].segment];
        const uint32_t end = items_[i].segment + 1 < segments_.size() ? segments_[items_[i].segment + 1].start
                                                                      : uint32_t(text_.size());
        Segment seg;
        seg.start = uint32_t(text.size());
        seg.second = seg.start + (old.second - old.start);
        seg.item = i;
        text.append(text_, old.start, end - old.start);
        items_[i].segment = uint32_t(segments.size());
        segments.push_back(seg);
    }
    text_.swap(text);
    segments_.swap(segments);
}

StockMatches StockIndex::find(const QString& fragment, const QString& typed, bool secondDescription) {
    std::vector<char> hit(items_.size(), 0);
    const std::string needle = bytes(fragment);
    const bool plain = needle.find(kBetween) == std::string::npos && needle.find(kEnd) == std::string::npos;
    if (needle.empty()) {
        // LIKE '%%': every item with a description.
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].hasDescr1 || (secondDescription && items_[i].hasDescr2)) hit[i] = 1;
    } else if (plain) {
        const std::string_view text(text_);
        size_t segIndex = 0;  // matches come in order: the segment only moves on
        size_t from = 0;
        while ((from = text.find(needle, from)) != std::string_view::npos) {
            while (segIndex + 1 < segments_.size() && segments_[segIndex + 1].start <= from) ++segIndex;
            const Segment& seg = segments_[segIndex];
            const Item& item = items_[seg.item];
            const size_t nextSegment =
                segIndex + 1 < segments_.size() ? segments_[segIndex + 1].start : text.size();
            const bool inFirst = from < seg.second;
            if (item.segment != segIndex) {
                from = nextSegment;  // an older text of a changed item
            } else if (inFirst && item.hasDescr1) {
                hit[seg.item] = 1;
                from = nextSegment;
            } else if (!inFirst && secondDescription && item.hasDescr2) {
                hit[seg.item] = 1;
                from = nextSegment;
            } else {
                from = inFirst ? size_t(seg.second) : nextSegment;
            }
        }
    }
    // Codes are at most 20 characters: a longer text is no barcode, and
    // the code's prefix is its first 20.
    if (typed.size() <= 20) {
        auto [first, last] = byBarcode_.equal_range(padless(typed));
        for (auto i = first; i != last; ++i) hit[i->second] = 1;
    }
    if (!codesSorted_) {
        std::sort(codes_.begin(), codes_.end());
        codesSorted_ = true;
    }
    const std::string prefix = bytes(typed.left(20));
    for (auto i = std::lower_bound(codes_.begin(), codes_.end(), std::make_pair(prefix, uint32_t(0)));
         i != codes_.end() && i->first.compare(0, prefix.size(), prefix) == 0; ++i)
        hit[i->second] = 1;

    if (!orderKept_) sortOrder();
    StockMatches out;
    out.index_ = shared_from_this();
    for (const uint32_t i : order_)
        if (hit[i]) out.items_.push_back(i);
    return out;
}

size_t StockIndex::memoryBytes() const {
    size_t n = text_.capacity() + segments_.capacity() * sizeof(Segment) + items_.capacity() * sizeof(Item) +
               codes_.capacity() * sizeof(codes_[0]) + order_.capacity() * sizeof(uint32_t);
    // Texts longer than the short-string buffer live on the heap, the codes
    // twice (the item and the sorted list).
    for (const Item& i : items_) {
        if (i.code.capacity() > 15) n += 2 * (i.code.capacity() + 1);
        if (i.barcodes.capacity() > 15) n += i.barcodes.capacity() + 1;
    }
    // Hash nodes: key, value and a pointer and hash each, and the bucket arrays.
    n += byCode_.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(uint32_t)) +
         byCode_.bucket_count() * sizeof(void*);
    n += byBarcode_.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(uint32_t)) +
         byBarcode_.bucket_count() * sizeof(void*);
    return n;
}

QStringList StockMatches::next(int n) {
    QStringList out;
    for (; n > 0 && at_ < items_.size(); --n, ++at_)
        out << QString::fromStdString(index_->items_[items_[at_]].code);
    return out;
}

}  // namespace sale
