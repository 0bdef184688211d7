#pragma once
// Finding an item without its code: the searches of the stock list over the
// data module's item query `stock`, the barcode list's search, and the way
// a sale screen asks for an item from either list.
//
// The item query keeps its SQL as lines: "select * from stock", the filter
// line, a blank line and "order by descr1". The stock list replaces the
// filter line while it is open; the callers put the one they found back
// whatever the result, so entering an item by code works as before. Typed
// text always goes in as bound values, with LIKE's wildcards taken as
// plain characters.

#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class Tposmodule;

namespace sale {

// `text` for a LIKE pattern with "escape '\'": its wildcards taken as
// plain characters.
QString likeLiteral(const QString& text);

// The line of the item query that holds its filter.
inline constexpr int kStockFilterLine = 1;

// Reads the in-memory copy of the searchable item columns when it is not
// read yet, so the first search is as quick as the next. A failure is
// logged; the searches then ask the database alone.
void prepareStockSearch(Dataset& stock);

// The search as it is typed: items whose first or second description
// contains the trimmed text, whose code starts with the text, or whose
// barcode 1 to 4 is the text. Nothing changes for an empty text. The query
// is closed, narrowed and opened again.
void searchStockAsTyped(Dataset& stock, const QString& typed);

// Enter in the search field. An extra barcode (`barcodes`) lists only its
// item; otherwise the typed search without the second description. Gives
// the price column the list shows afterwards: "POSPRICE1", or "PRICE1" /
// "PRICE2" when the text is the first row's BARCODE1 / BARCODE2; nothing
// when an extra barcode was found (the column stays).
std::optional<QString> searchStockOnEnter(Dataset& stock, Dataset& barcodes, const QString& typed);

// The price column of the list for the settings' price level.
QString stockPriceColumn(int priceLevel);

// Keeps the item query's filter line and puts it back (the query closed)
// when it goes out of scope.
class StockFilterGuard {
public:
    explicit StockFilterGuard(Dataset& stock);
    ~StockFilterGuard();
    StockFilterGuard(const StockFilterGuard&) = delete;
    StockFilterGuard& operator=(const StockFilterGuard&) = delete;

private:
    Dataset& stock_;
    QString line_;
};

// "Items List": the stock list on every item (question "stocklist"); on OK
// the chosen item's code, or one of its barcodes when it is sold in packs
// and the pack picker chose one. Nothing on Cancel.
std::optional<QString> chooseFromStockList(Tposmodule& m);

// "Barcodes list": the barcode list (question "stocklist2"); the chosen
// BARCODE on OK.
std::optional<QString> chooseFromBarcodeList();

// The barcode list's query on the back office, for a description fragment.
QStringList barcodeListSql();

// "Design" on an item card: the item editor (question "item") for `item`,
// for a user whose UDESIGN reads yes and when the settings' EXTYESNO is not
// "YES". True when the editor saved.
bool designItem(Tposmodule& m, const QString& item);

// "Save All" of the item editor: the edited columns of `edited` (a row of
// the back office's STOCK) copied to the till's STOCK row of the same item.
// False when the till has no row of that item (nothing is written then).
bool copyItemToTill(Tposmodule& m, const Dataset& edited);

}  // namespace sale
