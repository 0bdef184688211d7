/*
 * Narrows the sale screen's stock dataset to what the cashier typed, by rewriting its
 * kStockFilterLine and parameters. The in-memory StockIndex is tried first: it is brought up to
 * date and finds the matching codes, which the dataset then reads kBatch at a time through one
 * fixed IN statement. When the index is missing or throws, the filter falls back to a LIKE and
 * barcode search run by the database. Searching on Enter first looks the text up in the barcodes
 * dataset. The pickers reopen the dataset on one item, and StockFilterGuard puts the earlier
 * filter line back afterwards.
 */
#include "sale/stocksearch.h"

#include <QDebug>
#include <algorithm>
#include <memory>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/stockindex.h"
#include "ui/pickers.h"

namespace sale {

// Puts a backslash before each LIKE wildcard and before the backslash itself, to match the escape
// '\\' clauses, so 50%_off becomes 50\%\_off and matches literally.
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

namespace {

// The items the index found are read this many at a time, by their codes:
// a screenful and more at once, and always the same statement.
constexpr int kBatch = 100;

// The fragment may appear anywhere in the descriptions, the barcodes must equal the whole text,
// and the code is matched as a prefix. DESCR2 is searched only when secondDescription is set.
QString searchLine(bool secondDescription) {
    return QStringLiteral("where (descr1 like :mydescr escape '\\'") +
           (secondDescription ? QStringLiteral(" or (descr2 like :mydescr escape '\\')") : QString()) +
           QStringLiteral(
               " or (barcode1=:mytext) or (barcode2=:mytext) or (barcode3=:mytext) or "
               "(barcode4=:mytext) or (item like :myprefix escape '\\'))");
}

// Codes are at most kCodeWidth characters: a longer text matches no code
// (and would not fit the parameter).
QString asCode(const QString& text) {
    return text.size() > kCodeWidth ? QString() : text;
}

// The codes of one batch bound to the filter line's kBatch places, the last
// one repeated when fewer are left, so the statement never changes.
void bindBatch(Dataset& stock, const QStringList& codes) {
    // With the codes A, B, C, the places k0..k2 get A, B, C and k3..k99 all get C, which adds
    // nothing new to the IN list.
    for (int i = 0; i < kBatch; ++i)
        stock.setParam(QStringLiteral("k%1").arg(i), codes.value(std::min(i, int(codes.size()) - 1)));
}

// Gives "where item in (:k0,...,:k99)", the same text for every batch and every search.
QString batchLine() {
    QStringList keys;
    for (int i = 0; i < kBatch; ++i) keys << QStringLiteral(":k%1").arg(i);
    return QStringLiteral("where item in (") + keys.join(u',') + u')';
}

// Reads the items the in-memory index found, in the list's order, a batch of
// codes at a time: the first screenful comes at once however far down the
// description order the matches lie, and the grid reads the next batches as
// it scrolls. False (nothing set) when the index cannot be used; the search
// then asks the database alone.
bool readIndexed(Dataset& stock, const QString& trimmed, const QString& typed, bool secondDescription) {
    db::Connection* c = stock.connection();
    if (!c) return false;
    try {
        // Reading the index may throw; the catch below then sends the search to the database
        // alone.
        StockIndex* index = StockIndex::of(*c);
        if (!index) return false;
        // Reads changes made since the last look, by this till or any other, before matching.
        index->catchUp(*c);
        // The matches are shared with the batch callback, which outlives this call.
        auto matches = std::make_shared<StockMatches>(index->find(trimmed, typed, secondDescription));
        // No match: a filter that no row passes opens the dataset empty, with no batches.
        if (matches->count() == 0) {
            stock.setSqlLine(kStockFilterLine, QStringLiteral("where (1 = 0)"));
            return true;
        }
        stock.setSqlLine(kStockFilterLine, batchLine());
        // On start the matches are rewound, so reopening reads them again from the first. Each
        // call binds the next kBatch codes and returns false once all of them were handed out.
        stock.setBatches([matches](Dataset& ds, bool start) {
            if (start) matches->rewind();
            if (matches->atEnd()) return false;
            bindBatch(ds, matches->next(kBatch));
            return true;
        });
        return true;
    } catch (const std::exception& e) {
        qWarning() << "stock search: the item index cannot be used:" << e.what();
        return false;
    }
}

void narrow(Dataset& stock, const QString& line, const QString& trimmed, const QString& typed,
            bool secondDescription) {
    // The dataset is closed before its filter and parameters change, and reopened with them at the
    // end.
    stock.close();
    if (!readIndexed(stock, trimmed, typed, secondDescription)) {
        stock.setSqlLine(kStockFilterLine, line);
        // Fallback: the trimmed fragment is escaped and wrapped in % for a substring match. The
        // barcodes get the untrimmed text, or an empty string when it is longer than kCodeWidth,
        // and the code prefix is cut to kCodeWidth.
        stock.setParam(QStringLiteral("mydescr"),
                       QStringLiteral("%") + likeLiteral(trimmed) + QStringLiteral("%"));
        stock.setParam(QStringLiteral("mytext"), asCode(typed));
        stock.setParam(QStringLiteral("myprefix"), likeLiteral(typed.left(kCodeWidth)) + QStringLiteral("%"));
    }
    stock.open();
}

}  // namespace

void prepareStockSearch(Dataset& stock) {
    if (!stock.connection()) return;
    try {
        // Reads the index ahead of the first search. A failure is only logged, since the searches
        // fall back to the database whenever the index cannot be had.
        StockIndex::of(*stock.connection());
    } catch (const std::exception& e) {
        qWarning() << "stock search: the item index cannot be read:" << e.what();
    }
}

void searchStockAsTyped(Dataset& stock, const QString& typed) {
    const QString t = typed.trimmed();
    // Blank or all-space text leaves the list as it is.
    if (t.isEmpty()) return;
    narrow(stock, searchLine(true), t, typed, true);
}

std::optional<QString> searchStockOnEnter(Dataset& stock, Dataset& barcodes, const QString& typed) {
    // Stays empty when the barcodes dataset found the text.
    std::optional<QString> column;
    barcodes.close();
    // A hit in the barcodes dataset narrows the stock to the ITEM that row names.
    barcodes.setParam(QStringLiteral("myitem"), asCode(typed));
    barcodes.open();
    if (!barcodes.isEmpty()) {
        stock.close();
        stock.setSqlLine(kStockFilterLine, QStringLiteral("where item=:mytext"));
        stock.setParam(QStringLiteral("mytext"), barcodes[QStringLiteral("ITEM")].asString());
        stock.open();
    } else {
        // No hit: the search skips DESCR2, and the column returned is PRICE1 or PRICE2 when the
        // text equals the current row's BARCODE1 or BARCODE2, otherwise POSPRICE1.
        narrow(stock, searchLine(false), typed.trimmed(), typed, false);
        column = QStringLiteral("POSPRICE1");
        if (!stock.isEmpty()) {
            if (typed == textOf(stock, QStringLiteral("BARCODE1")))
                column = QStringLiteral("PRICE1");
            else if (typed == textOf(stock, QStringLiteral("BARCODE2")))
                column = QStringLiteral("PRICE2");
        }
    }
    barcodes.close();
    return column;
}

// Price levels 2 and 3 have their own columns; every other level uses POSPRICE1.
QString stockPriceColumn(int priceLevel) {
    if (priceLevel == 2) return QStringLiteral("PRICEC");
    if (priceLevel == 3) return QStringLiteral("PRICEE");
    return QStringLiteral("POSPRICE1");
}

// Keeps the filter line as it is now, to put it back when the guard leaves scope.
StockFilterGuard::StockFilterGuard(Dataset& stock)
    : stock_(stock), line_(stock.sql().value(kStockFilterLine)) {}

StockFilterGuard::~StockFilterGuard() {
    try {
        // A failed close is only logged, so the line is still restored and nothing leaves the
        // destructor.
        stock_.close();
    } catch (const std::exception& e) {
        qWarning() << "item query:" << e.what();
    }
    stock_.setSqlLine(kStockFilterLine, line_);
}

std::optional<QString> chooseFromStockList(Tposmodule& m) {
    Dataset& stock = *m.stock;
    StockFilterGuard keep(stock);
    try {
        stock.close();
        // An empty filter line lists every item for the dialog.
        stock.setSqlLine(kStockFilterLine, QString());
        stock.open();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The items could not be read."), e));
        return std::nullopt;
    }
    ui::Question q;
    q.kind = QStringLiteral("stocklist");
    q.caption = QStringLiteral("Stock List");
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted) return std::nullopt;
    QString code = a.text;
    // An accepted answer with no text takes the item at the dataset's current row.
    if (code.isEmpty() && stock.isActive() && !stock.isEmpty()) code = textOf(stock, QStringLiteral("ITEM"));
    if (code.isEmpty()) return std::nullopt;
    try {
        stock.close();
        stock.setSqlLine(kStockFilterLine, QStringLiteral("where item=:mytext"));
        stock.setParam(QStringLiteral("mytext"), code);
        stock.open();
        // Packs are offered only for an item with a BARCODE1. A choice of 1 to 4 whose barcode is
        // not empty replaces the code; otherwise the item code is returned.
        if (!stock.isEmpty() && !textOf(stock, QStringLiteral("BARCODE1")).isEmpty()) {
            ui::Question pick;
            pick.kind = QStringLiteral("selbar");
            pick.caption = QStringLiteral("Select Barcode");
            pick.extra.insert(QStringLiteral("dataset"), QVariant::fromValue<QObject*>(&stock));
            const int choice = ui::pickPack(pick);
            if (choice >= 1 && choice <= 4) {
                const QString barcode = textOf(stock, QStringLiteral("BARCODE%1").arg(choice));
                if (!barcode.isEmpty()) code = barcode;
            }
        }
    } catch (const std::exception& e) {
        // A failure here is logged, and the chosen code is still returned.
        qWarning() << "items list, packs of" << code << ":" << e.what();
    }
    return code;
}

std::optional<QString> chooseFromBarcodeList() {
    ui::Question q;
    q.kind = QStringLiteral("stocklist2");
    q.caption = QStringLiteral("Barcodes k List");
    const ui::Answer a = ui::dialogs().ask(q);
    if (!a.accepted || a.text.isEmpty()) return std::nullopt;
    return a.text;
}

// The pattern is built in SQL by wrapping :mydescr in %, with a backslash as the escape sign,
// which is the form likeLiteral produces.
QStringList barcodeListSql() {
    return {
        QStringLiteral("select barcodes.barcode,stock.descr1,barcodes.pack,barcodes.price1,barcodes.price2 "
                       "from stock,barcodes"),
        QStringLiteral("where barcodes.item=stock.item "),
        QStringLiteral("and stock.descr1 like '%' || :mydescr || '%' escape '\\'")};
}

bool designItem(Tposmodule& m, const QString& item) {
    // When EXTYESNO is YES, or the user lacks the UDESIGN right, no dialog opens and the result is
    // false.
    if (m.setting(QStringLiteral("EXTYESNO")) == QLatin1String("YES")) return false;
    if (!users::hasRight(*m.touser, QStringLiteral("UDESIGN"), users::Reading::YesNo)) return false;
    ui::Question q;
    q.kind = QStringLiteral("item");
    q.caption = QStringLiteral("Item Design");
    q.extra.insert(QStringLiteral("item"), item);
    return ui::dialogs().ask(q).accepted;
}

bool copyItemToTill(Tposmodule& m, const Dataset& edited) {
    const QString item = textOf(edited, QStringLiteral("ITEM"));
    // Writes the edited fields back to the till's stock row; the result is true only when a row
    // with that ITEM was updated.
    const int64_t rows = m.pos().exec(
        QStringLiteral(
            "update stock set DESCR1 = ?, OFRE = ?, MYPRN = ?, POSPRICE1 = ?, POSORDER = ? where ITEM = ?"),
        {edited[QStringLiteral("DESCR1")].value(), edited[QStringLiteral("OFRE")].value(),
         edited[QStringLiteral("MYPRN")].value(), edited[QStringLiteral("POSPRICE1")].value(),
         edited[QStringLiteral("POSORDER")].value(), item});
    return rows > 0;
}

}  // namespace sale
