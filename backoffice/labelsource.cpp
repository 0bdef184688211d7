/*
 * Serves the label rows of `sttmp` to report templates and fills in a description or price that a
 * row leaves empty. refresh loads all of STOCK and BARCODES into two hashes, and value falls back
 * on them. The printing window calls refresh after building the rows and before each preview, so
 * the lookups match the stored data at print time.
 */
#include "backoffice/labelsource.h"

#include <QDebug>

#include "data/p_posmodule.h"

LabelRowsSource::LabelRowsSource(Tposmodule& m) : ui::DatasetSource(*m.sttmp, false), m_(m) {}

void LabelRowsSource::refresh() {
    items_.clear();
    // A failed query is only logged: its hash stays empty and value then returns the row's own
    // field.
    try {
        const db::Result r = m_.pos().query(QStringLiteral("select ITEM, DESCR1, POSPRICE1 from STOCK"));
        for (const db::Row& row : r.rows) items_.insert(row[0].toString(), {row[1], row[2]});
    } catch (const std::exception& e) {
        qWarning() << "label rows, items:" << e.what();
    }
    barcodes_.clear();
    try {
        const db::Result r =
            m_.pos().query(QStringLiteral("select BARCODE, DESCR, PRICE, PACK from BARCODES"));
        for (const db::Row& row : r.rows)
            barcodes_.insert(row[0].toString(),
                             {row[1].toString().trimmed(), row[2].isNull() ? Money() : row[2].toMoney(),
                              row[3].isNull() ? Money::fromInt(1) : row[3].toMoney()});
    } catch (const std::exception& e) {
        qWarning() << "label rows, barcodes:" << e.what();
    }
}

report::Value LabelRowsSource::value(const QString& field, int row) {
    report::Value v = ui::DatasetSource::value(field, row);
    const bool descr = field.compare(QLatin1String("descr1"), Qt::CaseInsensitive) == 0;
    const bool price = field.compare(QLatin1String("posprice1"), Qt::CaseInsensitive) == 0;
    // Only descr1 and posprice1 are looked up, and only when the row's own value is null or empty.
    // Any other field, or a filled one, passes through unchanged.
    if ((!descr && !price) || !(v.isNull() || v.text().isEmpty())) return v;
    const QString item = ui::DatasetSource::value(QStringLiteral("CATEGORY"), row).text();
    const QString printed = ui::DatasetSource::value(QStringLiteral("ITEM"), row).text();
    const auto it = items_.find(item);
    // When the printed code equals the item code, the label is the item's own and the barcodes are
    // not consulted.
    const auto bar = printed == item ? barcodes_.end() : barcodes_.find(printed);
    if (bar != barcodes_.end()) {
        if (descr && !bar->descr.isEmpty()) return report::Value(bar->descr);
        if (price) {
            // Example: a barcode price of 8.00 prints 8.00; a barcode price of 0 with an item
            // price of 1.50 and a pack of 6 prints 9.00.
            if (!bar->price.isZero()) return ui::toReportValue(db::Value(bar->price));
            if (it != items_.end() && !it->second.isNull())
                return ui::toReportValue(db::Value(it->second.toMoney() * bar->pack));
        }
    }
    // With no stock row for the item, the row's own value is kept.
    if (it == items_.end()) return v;
    return ui::toReportValue(descr ? it->first : it->second);
}
