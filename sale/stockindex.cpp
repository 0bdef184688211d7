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

std::map<QString, std::unique_ptr<StockIndex>>& registry() {
    static std::map<QString, std::unique_ptr<StockIndex>> r;
    return r;
}

const char* const kColumns = "ITEM, DESCR1, DESCR2, BARCODE1, BARCODE2, BARCODE3, BARCODE4";

}  // namespace

StockIndex* StockIndex::of(db::Connection& c) {
    auto& r = registry();
    const QString key = c.databaseName();
    if (auto it = r.find(key); it != r.end()) return it->second.get();
    if (!c.tableExists(QStringLiteral("STOCKSEEN"))) return nullptr;
    auto index = std::make_unique<StockIndex>();
    index->load(c);
    return (r[key] = std::move(index)).get();
}

void StockIndex::forgetAll() {
    registry().clear();
}

void StockIndex::load(db::Connection& c) {
    QElapsedTimer clock;
    clock.start();
    // Whatever commits from the oldest transaction still running on is
    // read again at the next look; everything older is in what follows.
    since_ = c.scalar(QStringLiteral("select mon$oldest_active from mon$database")).toInt();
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
    loadMs_ = clock.elapsed();
}

void StockIndex::catchUp(db::Connection& c) {
    const int64_t next = c.scalar(QStringLiteral("select mon$oldest_active from mon$database")).toInt();
    const db::Result rows =
        c.query(QStringLiteral("select S.ITEM, S.DESCR1, S.DESCR2, S.BARCODE1, S.BARCODE2, "
                               "S.BARCODE3, S.BARCODE4 from STOCKSEEN X "
                               "join STOCK S on S.ITEM = X.ITEM where X.TX >= ?"),
                {db::Value(since_)});
    for (const db::Row& row : rows.rows)
        put(row[0].toString(), row[1].toString(), !row[1].isNull(),
            row[2].isNull() ? QString() : row[2].toString(),
            {row[3].isNull() ? QString() : row[3].toString(), row[4].isNull() ? QString() : row[4].toString(),
             row[5].isNull() ? QString() : row[5].toString(),
             row[6].isNull() ? QString() : row[6].toString()});
    since_ = next;
    if (segments_.size() > 2 * items_.size() + 1024) compact();
}

void StockIndex::put(const QString& code, const QString& d1, bool hasD1, const QString& d2,
                     const QStringList& barcodes) {
    const std::string key = bytes(code);
    uint32_t at;
    if (auto it = byCode_.find(key); it != byCode_.end()) {
        at = it->second;
        // Its old barcodes no longer find it.
        for (const std::string& b : items_[at].barcodes) {
            auto [from, to] = byBarcode_.equal_range(b);
            for (auto i = from; i != to; ++i)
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
    }
    Item& item = items_[at];
    item.descr1 = bytes(d1);
    item.hasDescr1 = hasD1;
    item.hasDescr2 = !d2.isNull();
    Segment seg;
    seg.start = uint32_t(text_.size());
    text_ += item.descr1;
    text_ += kBetween;
    seg.second = uint32_t(text_.size());
    text_ += bytes(d2);
    text_ += kEnd;
    seg.item = at;
    item.segment = uint32_t(segments_.size());
    segments_.push_back(seg);
    for (int i = 0; i < 4; ++i) {
        item.barcodes[i] = barcodes.value(i).isNull() ? std::string() : padless(barcodes.value(i));
        if (!barcodes.value(i).isNull()) byBarcode_.emplace(item.barcodes[i], at);
    }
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

StockHits StockIndex::find(const QString& fragment, const QString& typed, bool secondDescription) const {
    std::vector<char> hit(items_.size(), 0);
    const std::string needle = bytes(fragment);
    const bool plain = needle.find(kBetween) == std::string::npos && needle.find(kEnd) == std::string::npos;
    if (needle.empty()) {
        // LIKE '%%': every item with a description.
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].hasDescr1 || (secondDescription && items_[i].hasDescr2)) hit[i] = 1;
    } else if (plain) {
        const std::string_view text(text_);
        size_t from = 0;
        while ((from = text.find(needle, from)) != std::string_view::npos) {
            // The segment the match lies in: the last one starting at or before it.
            const auto s = std::upper_bound(segments_.begin(), segments_.end(), uint32_t(from),
                                            [](uint32_t at, const Segment& seg) { return at < seg.start; }) -
                           1;
            const size_t segIndex = size_t(s - segments_.begin());
            const Item& item = items_[s->item];
            const size_t nextSegment =
                segIndex + 1 < segments_.size() ? segments_[segIndex + 1].start : text.size();
            const bool inFirst = from < s->second;
            if (item.segment != segIndex) {
                from = nextSegment;  // an older text of a changed item
            } else if (inFirst && item.hasDescr1) {
                hit[s->item] = 1;
                from = nextSegment;
            } else if (!inFirst && secondDescription && item.hasDescr2) {
                hit[s->item] = 1;
                from = nextSegment;
            } else {
                from = inFirst ? size_t(s->second) : nextSegment;
            }
        }
    }
    // Codes are at most 20 characters: a longer text is no barcode, and
    // the code's prefix is its first 20.
    if (typed.size() <= 20) {
        auto [from, to] = byBarcode_.equal_range(padless(typed));
        for (auto i = from; i != to; ++i) hit[i->second] = 1;
    }
    const std::string prefix = bytes(typed.left(20));
    for (size_t i = 0; i < items_.size(); ++i)
        if (!hit[i] && items_[i].code.compare(0, prefix.size(), prefix) == 0) hit[i] = 1;

    StockHits out;
    const std::string* lowest = nullptr;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!hit[i]) continue;
        const Item& item = items_[i];
        out.items << QString::fromStdString(item.code);
        if (!item.hasDescr1)
            out.anyWithoutDescr = true;
        else if (!lowest || item.descr1 < *lowest)
            lowest = &item.descr1;
    }
    if (lowest) out.lowestDescr = QString::fromStdString(*lowest);
    return out;
}

size_t StockIndex::memoryBytes() const {
    size_t n = text_.capacity() + segments_.capacity() * sizeof(Segment) + items_.capacity() * sizeof(Item);
    for (const Item& i : items_) {
        // Texts longer than the short-string buffer live on the heap.
        for (const std::string* s :
             {&i.code, &i.descr1, &i.barcodes[0], &i.barcodes[1], &i.barcodes[2], &i.barcodes[3]})
            if (s->capacity() > 15) n += s->capacity() + 1;
    }
    // Hash nodes: key, value and two pointers each, and the bucket arrays.
    n += byCode_.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(uint32_t)) +
         byCode_.bucket_count() * sizeof(void*);
    n += byBarcode_.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(uint32_t)) +
         byBarcode_.bucket_count() * sizeof(void*);
    return n;
}

}  // namespace sale
