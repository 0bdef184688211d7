#pragma once
// The label rows as label templates read them ("frxsttemp"): every field
// of the rows, `item` (the code printed), and the item's description and
// price as `descr1` and `posprice1`. A label of an extra barcode finds them
// through its item code (CATEGORY) when its printed code is not an item;
// its price is then the barcode's own (the pack's price), else the item's
// price times the pack, and its description the barcode's when it has one.

#include <QHash>

#include "platform/money.h"

#include "ui/reportdata.h"

class Tposmodule;

class LabelRowsSource : public ui::DatasetSource {
public:
    explicit LabelRowsSource(Tposmodule& m);
    // Reads the items' descriptions and prices again.
    void refresh();
    report::Value value(const QString& field, int row) override;

private:
    Tposmodule& m_;
    QHash<QString, std::pair<db::Value, db::Value>> items_;  // ITEM -> DESCR1, POSPRICE1
    struct Pack {
        QString descr;
        Money price;  // zero: the item's price times the pack
        Money pack;
    };
    QHash<QString, Pack> barcodes_;  // BARCODE -> its pack
};
