#include "backoffice/labelsource.h"

#include <QDebug>

#include "data/p_posmodule.h"

LabelRowsSource::LabelRowsSource(Tposmodule& m) : ui::DatasetSource(*m.sttmp, false), m_(m) {}

void LabelRowsSource::refresh() {
    items_.clear();
    try {
        const db::Result r = m_.pos().query(QStringLiteral("select ITEM, DESCR1, POSPRICE1 from STOCK"));
        for (const db::Row& row : r.rows) items_.insert(row[0].toString(), {row[1], row[2]});
    } catch (const std::exception& e) {
        qWarning() << "label rows, items:" << e.what();
    }
}

report::Value LabelRowsSource::value(const QString& field, int row) {
    report::Value v = ui::DatasetSource::value(field, row);
    const bool descr = field.compare(QLatin1String("descr1"), Qt::CaseInsensitive) == 0;
    const bool price = field.compare(QLatin1String("posprice1"), Qt::CaseInsensitive) == 0;
    if ((!descr && !price) || !(v.isNull() || v.text().isEmpty())) return v;
    const QString item = ui::DatasetSource::value(QStringLiteral("CATEGORY"), row).text();
    const auto it = items_.find(item);
    if (it == items_.end()) return v;
    return ui::toReportValue(descr ? it->first : it->second);
}
