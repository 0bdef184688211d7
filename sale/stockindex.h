#pragma once
// An in-memory copy of the searchable columns of the till's STOCK (code,
// both descriptions, the four barcodes), so that a fragment typed into the
// stock list finds its items without the database walking the description
// order. It is read once and brought up to date before every search from
// STOCKSEEN, where a trigger notes the transaction that last changed an
// item's code, descriptions or barcodes, whichever till made the change.
//
// The index only finds which items match; the rows the list shows are still
// read from the database, so prices and quantities are always current.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {
class Connection;
}

namespace sale {

struct StockHits {
    int count = 0;                 // items found
    QStringList items;             // their codes, when there are at most the limit asked for
    QString lowestDescr;           // the smallest DESCR1 among them (for a range)
    bool anyWithoutDescr = false;  // a match has no DESCR1
};

class StockIndex {
public:
    // The index of the database `c` is connected to, read at the first call.
    // Throws when the items cannot be read; nullptr when the database cannot
    // tell which items changed (no STOCKSEEN), as an older one cannot.
    static StockIndex* of(db::Connection& c);
    // Forgets every index (tests that build a new database under one name).
    static void forgetAll();

    // Reads what changed since the last look.
    void catchUp(db::Connection& c);

    // Items whose DESCR1 (or DESCR2 when `secondDescription`) contains
    // `fragment`, whose code starts with `typed` or whose BARCODE1..4 equals
    // it; as the database compares: case-sensitive, LIKE on the
    // descriptions and code, "=" (trailing blanks ignored) on the barcodes.
    // The codes are listed when at most `listUpTo` items match.
    StockHits find(const QString& fragment, const QString& typed, bool secondDescription, int listUpTo);

    int itemCount() const { return int(items_.size()); }
    // Bytes held, roughly: the texts and the tables over them.
    size_t memoryBytes() const;
    // Milliseconds the first read took.
    qint64 loadMilliseconds() const { return loadMs_; }

private:
    struct Item {
        std::string code;
        std::string barcodes;  // each barcode it has, ended by \x1f
        bool hasDescr1 = false;
        bool hasDescr2 = false;
        uint32_t segment = 0;  // its current text in text_
    };
    struct Segment {
        uint32_t start = 0;   // DESCR1 begins here
        uint32_t second = 0;  // DESCR2 begins here
        uint32_t item = 0;
    };

    void load(db::Connection& c);
    void put(const QString& code, const QString& d1, bool hasD1, const QString& d2,
             const QStringList& barcodes);
    void compact();
    std::string_view descr1Of(const Item& item) const;

    // DESCR1 \x1f DESCR2 \x1e of every item, one segment each; a changed
    // item gets a new segment and its old one is skipped.
    std::string text_;
    std::vector<Segment> segments_;
    std::vector<Item> items_;
    std::unordered_map<std::string, uint32_t> byCode_;
    std::unordered_multimap<std::string, uint32_t> byBarcode_;
    // The items by code, for the code prefix; sorted again after a change.
    std::vector<std::pair<std::string, uint32_t>> codes_;
    bool codesSorted_ = false;
    int64_t since_ = 0;  // transactions from this one on are read again
    qint64 loadMs_ = 0;
};

}  // namespace sale
