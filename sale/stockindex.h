#pragma once
// An in-memory copy of the searchable columns of the till's STOCK (code,
// both descriptions, the four barcodes), so that a fragment typed into the
// stock list finds its items without the database walking the description
// order. It is read once and brought up to date before every search from
// STOCKSEEN, where a trigger notes the transaction that last changed an
// item's code, descriptions or barcodes, whichever till made the change.
// Each change is read once: the index notes which transactions were still
// running when it last looked, and reads their changes once they commit.
//
// The index finds which items match and in which order the list shows them;
// the rows themselves are still read from the database, a batch of codes at
// a time, so prices and quantities are always current, and an item deleted
// since (which the index still holds) is simply not there.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/db/connection.h"

namespace sale {

class StockIndex;

// The items one search found, in the order the list shows them: by DESCR1 as
// the database sorts it (items without one first), equal descriptions by
// code. Handed out a batch of codes at a time; it keeps what it needs of
// the index, so it stays valid when the index is dropped.
class StockMatches {
public:
    int count() const { return int(items_.size()); }
    bool atEnd() const { return at_ >= items_.size(); }
    void rewind() { at_ = 0; }
    // The codes of the next `n` matches (fewer at the end).
    QStringList next(int n);

private:
    friend class StockIndex;
    std::shared_ptr<const StockIndex> index_;
    std::vector<uint32_t> items_;
    size_t at_ = 0;
};

class StockIndex : public std::enable_shared_from_this<StockIndex> {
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
    StockMatches find(const QString& fragment, const QString& typed, bool secondDescription);

    int itemCount() const { return int(items_.size()); }
    // Bytes held, roughly: the texts and the tables over them.
    size_t memoryBytes() const;
    // Milliseconds the first read took.
    qint64 loadMilliseconds() const { return loadMs_; }
    // Rows of changed items read from the database since the first read.
    int64_t changesRead() const { return changesRead_; }

private:
    friend class StockMatches;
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

    // Transactions that may still bring changes not yet read: those from
    // `next` on, and the older ones `open` (still running at the look).
    struct Running {
        int64_t next = 0;
        std::vector<int64_t> open;
    };
    static Running running(db::Connection& c);
    void load(db::Connection& c);
    // The rows of the items changed by transactions from next_ on or in
    // pending_ (at most one row, telling whether there is any, when
    // `onlyWhetherAny`).
    std::vector<db::Row> changes(db::Connection& c, bool onlyWhetherAny);
    void put(const QString& code, const QString& d1, bool hasD1, const QString& d2,
             const QStringList& barcodes);
    void compact();
    std::string_view descr1Of(const Item& item) const;
    // The list's order: items without DESCR1 first, then by DESCR1, then code.
    bool before(uint32_t a, uint32_t b) const;
    void sortOrder();
    void unlist(uint32_t at);
    void list(uint32_t at);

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
    // Every item in the list's order, kept in step with each change while
    // `orderKept_` (a large batch of changes sorts it afresh instead).
    std::vector<uint32_t> order_;
    bool orderKept_ = false;
    // Kept prepared for changes(), for pending_'s length at the time.
    std::unique_ptr<db::Statement> probe_;
    std::unique_ptr<db::Statement> changed_;
    const db::Connection* preparedOn_ = nullptr;
    size_t preparedFor_ = 0;
    // Changes of transactions from this one on are still to be read, and
    // those of the older transactions in pending_, which were running at
    // the last look.
    int64_t next_ = 0;
    std::vector<int64_t> pending_;
    qint64 loadMs_ = 0;
    int64_t changesRead_ = 0;
};

}  // namespace sale
