// The sales cube over the history of sold lines of a demo till: its sums
// against the database's own over the same period (both ends included),
// the slice rearranged and filtered, the day's cube, and a picture.
//
// Pictures: with TILL_SHOTS set to a folder, "screenshots" writes
// cube-grid.png and cube-graph.png there.

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QValueAxis>
#include <QtTest>

#include "backoffice/cube.h"
#include "backoffice/p_cube.h"
#include "backofficetill.h"
#include "modalwindow.h"
#include "scripts/demo/demosales.h"

namespace {

// Sums per item (ALLQTY, TOTAL) and overall, as the database adds them up.
struct Sums {
    // Keyed by the ITEM code as text; the first of the pair is the summed ALLQTY and the second
    // the summed TOTAL, so later checks read an item's total with .second.
    QMap<QString, std::pair<Money, Money>> byItem;
    // The quantity is held as Money as well, so both sides of a comparison use the same
    // fixed-point type that the cube's raw sums convert to.
    Money qty, total;
};

// Groups the table's lines by ITEM and adds the groups up into the overall figures. An invalid
// from date drops the where clause and sums the whole table. SQL's between includes both ends, so
// from today-20 to today-10 counts lines dated on either day.
Sums sqlSums(BackOfficeTill& t, const QString& table, QDate from, QDate to) {
    Sums s;
    const QString where = from.isValid() ? QStringLiteral(" where FDATE between ? and ?") : QString();
    QList<db::Value> params;
    // The parameters are added only together with the where clause, so the placeholders and the
    // values always match in number.
    if (from.isValid()) params = {from, to};
    const db::Result r = t.pos().query(
        QStringLiteral("select ITEM, sum(ALLQTY), sum(TOTAL) from %1%2 group by ITEM").arg(table, where),
        params);
    for (const db::Row& row : r.rows) {
        // group by yields one row per item, so each key is written once.
        s.byItem[row[0].toString()] = {row[1].toMoney(), row[2].toMoney()};
        s.qty = s.qty + row[1].toMoney();
        s.total = s.total + row[2].toMoney();
    }
    return s;
}

// The cube's sums of the same, with Item as the only row field.
Sums cubeSums(Tf_cube& c) {
    // Reads the built pivot instead of the data, so it checks what the grid would show after the
    // slice and any exclusions.
    Sums s;
    const cube::Pivot& p = c.pivot;
    // Picks the quantity measure by its caption and takes the other of the two as the total. With
    // measure 0 captioned "Qty", qty is 0 and the total is 1; otherwise the indices swap.
    const int qty = p.measures[0].caption == QLatin1String("Qty") ? 0 : 1;
    // Node 0 is the root, the grand total. With Item as the only row field, each of its children
    // is one item.
    for (int i = 0; i < p.nodes[0].childCount; ++i) {
        const int node = p.child(0, i);
        // Column 0 is used because the slice has no column fields here. The pivot's raw sums are
        // turned back into Money for comparison.
        s.byItem[p.rowText(node)] = {Money::fromRaw(p.sum(node, 0, qty)),
                                     Money::fromRaw(p.sum(node, 0, 1 - qty))};
    }
    // The root's sums are the overall figures, compared against the database's grand totals.
    s.qty = Money::fromRaw(p.sum(0, 0, qty));
    s.total = Money::fromRaw(p.sum(0, 0, 1 - qty));
    return s;
}

// Leaves slice.excluded as it is, so a filter set beforehand still applies after the rebuild.
void onlyRows(Tf_cube& c, const QStringList& rows) {
    c.slice.rowFields = rows;
    c.slice.columnFields.clear();
    // The lists follow the slice.
    c.rowsList->clear();
    // The slice is set directly, so the list widgets are refilled by hand to show the same fields
    // the pivot is built from.
    c.rowsList->addItems(rows);
    c.columnsList->clear();
    c.rebuild();
}

}  // namespace

// Each slot builds its own BackOfficeTill with its own data. The cube's period is set through
// CubeFromDate and CubeToDate before Tf_cube is built.
class TestCube : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Checks the cube's sums against the database's own over a window that lies well inside forty
    // days of demo sales.
    void sumsMatchTheDatabaseOverThePeriod() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        const QDate today = t.m->today();
        demo::addDemoSales(t.pos(), today, 40);
        CubeFromDate = today.addDays(-20);
        CubeToDate = today.addDays(-10);
        Tf_cube c(*t.m);
        // The cube reads the history of sold lines, and ITEMS3 is also the table sqlSums sums.
        QCOMPARE(c.Query1.table(), QStringLiteral("items3"));
        QVERIFY(c.activate().ok());
        // The first view, before the lines are in: bills by number, summed
        // by the database.
        const Sums want = sqlSums(t, QStringLiteral("ITEMS3"), CubeFromDate, CubeToDate);
        // Before the lines are loaded, the pivot has bills as its only row field. Measure 1 is the
        // total and measure 0 the quantity.
        QCOMPARE(c.pivot.rowFields, QStringList({"Autono"}));
        QCOMPARE(Money::fromRaw(c.pivot.sum(0, 0, 1)), want.total);
        QCOMPARE(Money::fromRaw(c.pivot.sum(0, 0, 0)), want.qty);
        // Waits for the lines to load, after which the slice switches to the standard five row
        // fields.
        QVERIFY(c.waitForLines().ok());
        // Then the standard slice, the grand total last.
        QCOMPARE(c.pivot.rowFields, QStringList({"Autono", "Item", "Barcode", "DESCR", "MY_HOUR"}));
        QAbstractItemModel& grid = *c.fcxSliceGrid1->model();
        // The grand total row comes after every bill row.
        QCOMPARE(grid.index(grid.rowCount() - 1, 0).data().toString(), QStringLiteral("Grand Total"));
        QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qty"));
        QCOMPARE(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Total"));
        const int lines =
            int(t.scalar(QStringLiteral("select count(*) from ITEMS3 where FDATE between ? and ?"),
                         {CubeFromDate, CubeToDate})
                    .toInt());
        // The cube holds one data row per sold line in the period.
        QCOMPARE(c.data.rowCount(), lines);
        // Both ends are in.
        QVERIFY(
            t.scalar(QStringLiteral("select count(*) from ITEMS3 where FDATE = ?"), {CubeToDate}).toInt() >
            0);

        onlyRows(c, {QStringLiteral("Item")});
        const Sums got = cubeSums(c);
        QCOMPARE(got.total, want.total);
        QCOMPARE(got.qty, want.qty);
        // Map equality compares every item's quantity and total, and it also catches an item that
        // is missing or extra.
        QCOMPARE(got.byItem, want.byItem);

        // Rearranged: hours as columns; the totals stay.
        c.slice.columnFields = {QStringLiteral("MY_HOUR")};
        c.columnsList->addItem(QStringLiteral("MY_HOUR"));
        c.rebuild();
        // More than one hour is needed, or summing across the columns would prove nothing.
        QVERIFY(c.pivot.columnKeys.size() > 1);
        Money across;
        for (int k = 0; k < int(c.pivot.columnKeys.size()); ++k)
            across = across + Money::fromRaw(c.pivot.sum(0, k, 1));
        QCOMPARE(across, want.total);

        // A filter leaves an item out.
        const cube::Dimension* items = c.data.dimension(QStringLiteral("Item"));
        // Exclusions hold a value's position in the dimension's value list, not the value itself,
        // so the position of "1001" is looked up.
        const int32_t espresso =
            int32_t(std::find_if(items->values.begin(), items->values.end(),
                                 [](const db::Value& v) { return v.toString() == QLatin1String("1001"); }) -
                    items->values.begin());
        c.slice.excluded[QStringLiteral("Item")] = {espresso};
        onlyRows(c, {QStringLiteral("Item")});
        // The filtered grand total is the full total less the total of item 1001 alone.
        QCOMPARE(cubeSums(c).total, want.total - want.byItem.value(QStringLiteral("1001")).second);
        QVERIFY(!cubeSums(c).byItem.contains(QStringLiteral("1001")));
    }

    // Buttons move fields between the lists; the day's cube covers every
    // line of the day.
    void rearrangeByKeysAndTheDay() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        demo::addDemoSales(t.pos(), t.m->today(), 2);
        Tf_cube c(*t.m);
        // Points the query at the day's lines in ITEMS with the hour extracted. The second line is
        // blanked, and the row count checked below shows that every line of the table is read.
        c.Query1.setSqlLine(
            0, QStringLiteral("select  items.*,extract (hour from fidate) as My_Hour   from items "));
        c.Query1.setSqlLine(1, QStringLiteral("  "));
        QVERIFY(c.activate().ok());
        QVERIFY(c.waitForLines().ok());
        QCOMPARE(c.data.rowCount(), int(t.scalar(QStringLiteral("select count(*) from ITEMS")).toInt()));
        // Invalid dates mean no where clause, matching the unfiltered query.
        const Sums want = sqlSums(t, QStringLiteral("ITEMS"), QDate(), QDate());
        QCOMPARE(Money::fromRaw(c.pivot.sum(0, 0, 1)), want.total);

        // A tap opens a row and closes it again.
        QTreeView& tree = *c.fcxSliceGrid1;
        // The window must be shown and exposed so that visualRect gives real positions for the
        // clicks.
        c.setWindowState(Qt::WindowNoState);
        c.resize(1024, 768);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const QModelIndex bill = tree.model()->index(0, 0);
        // The first click expands the bill row and the second collapses it.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(bill).center());
        QVERIFY(tree.isExpanded(bill));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(bill).center());
        QVERIFY(!tree.isExpanded(bill));

        // "Autono" to the columns, then back to the fields.
        c.rowsList->setCurrentRow(0);
        c.findChild<QPushButton*>(QStringLiteral("btnColumns"))->click();
        QCOMPARE(c.pivot.columnFields, QStringList({"Autono"}));
        // Moving Autono out makes Item the first row field.
        QCOMPARE(c.pivot.rowFields.first(), QStringLiteral("Item"));
        QCOMPARE(int(c.pivot.columnKeys.size()), 10);  // the day's ten bills with lines
        c.columnsList->setCurrentRow(0);
        // Removing the only column field brings back a single column, whose total must equal the
        // database's.
        c.findChild<QPushButton*>(QStringLiteral("btnRemove"))->click();
        QVERIFY(c.pivot.columnFields.isEmpty());
        QCOMPARE(Money::fromRaw(c.pivot.sum(0, 0, 1)), want.total);
        // "Values...": a tap on the first item's value leaves it out.
        c.rowsList->setCurrentRow(0);
        QCOMPARE(c.rowsList->currentItem()->text(), QStringLiteral("Item"));
        QString first;
        // The handler is set up before chooseValues, so it is in place when the values dialog
        // appears. It reads the first value, taps it and accepts.
        whenShown<QDialog>([&](QDialog& d) {
            auto* values = d.findChild<QListWidget*>();
            first = values->item(0)->text();
            QTest::mouseClick(values->viewport(), Qt::LeftButton, {},
                              values->visualItemRect(values->item(0)).center());
            d.accept();
        });
        c.chooseValues();
        // The tapped value's text is looked up as an item code, and its total is taken off the
        // expected sum.
        QCOMPARE(Money::fromRaw(c.pivot.sum(0, 0, 1)), want.total - want.byItem.value(first).second);
        // A money field as a measure.
        for (int i = 0; i < c.measuresList->count(); ++i)
            if (c.measuresList->item(i)->text() == QLatin1String("Vat Amount"))
                c.measuresList->item(i)->setCheckState(Qt::Checked);
        // Qty, Total and the newly checked Vat Amount.
        QCOMPARE(c.pivot.measures.size(), 3);
    }

    // The graph draws the first measure, one set per column key, and its
    // value axis has round ticks shown exactly, so that each bar reads its
    // own sum.
    void graphBarsReadTrueAgainstTheAxis() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        demo::addDemoSales(t.pos(), t.m->today(), 10);
        // A ten-day window ending today, inside the ten days of demo sales.
        CubeFromDate = t.m->today().addDays(-10);
        CubeToDate = t.m->today();
        Tf_cube c(*t.m);
        QVERIFY(c.activate().ok());
        QVERIFY(c.waitForLines().ok());
        onlyRows(c, {QStringLiteral("Item")});
        QCOMPARE(c.pivot.measures.size(), 2);

        QChart* chart = c.chartView->chart();
        QCOMPARE(chart->series().size(), 1);
        auto* bars = qobject_cast<QBarSeries*>(chart->series().first());
        QVERIFY(bars);
        // Without column fields, the chart has a single bar set.
        QCOMPARE(bars->count(), 1);
        QCOMPARE(bars->barSets()[0]->label(), c.pivot.measures[0].caption);
        QVERIFY2(chart->title().startsWith(c.pivot.measures[0].caption + QStringLiteral(" by ")),
                 qPrintable(chart->title()));
        double highest = 0;
        QBarSet* set = bars->barSets()[0];
        // One bar per item, that is, one per child of the root.
        QCOMPARE(set->count(), c.pivot.nodes[0].childCount);
        for (int i = 0; i < set->count(); ++i) {
            // Each bar is the first measure's sum for its item, converted to a double.
            QCOMPARE(set->at(i), Money::fromRaw(c.pivot.sum(c.pivot.child(0, i), 0, 0)).toDouble());
            highest = std::max(highest, set->at(i));
        }

        const auto axes = chart->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        auto* y = qobject_cast<QValueAxis*>(axes.first());
        QVERIFY(y);
        QCOMPARE(y->min(), 0.0);
        QVERIFY(y->max() >= highest);
        // The axis has evenly spaced ticks. For example, min 0, max 600 and seven ticks give a
        // step of 100.
        const double step = (y->max() - y->min()) / (y->tickCount() - 1);
        // The top of the axis stays within one step of the highest bar.
        QVERIFY2(y->max() - highest < step, "the axis is raised by more than one tick");
        for (int i = 0; i < y->tickCount(); ++i) {
            const double tick = y->min() + i * step;
            // Formats each tick with the axis's own printf format and parses it back. The result
            // must equal the tick within a relative 1e-9, so a format that rounds away a needed
            // decimal fails.
            const QString label = QString::asprintf(y->labelFormat().toLatin1().constData(), tick);
            QVERIFY2(qAbs(label.toDouble() - tick) <= 1e-9 * qMax(1.0, tick),
                     qPrintable(QStringLiteral("tick %1 labelled %2").arg(tick).arg(label)));
        }

        // Hours as columns: one set per hour, of the first measure.
        c.slice.columnFields = {QStringLiteral("MY_HOUR")};
        c.columnsList->addItem(QStringLiteral("MY_HOUR"));
        c.rebuild();
        bars = qobject_cast<QBarSeries*>(c.chartView->chart()->series().first());
        // The number of sets is capped at 12, and each set is one hour.
        QCOMPARE(bars->count(), std::min(12, int(c.pivot.columnKeys.size())));
        // Set labels are the column keys' texts, in order.
        QCOMPARE(bars->barSets()[0]->label(), c.pivot.columnText(0));
        QCOMPARE(bars->barSets()[0]->at(0),
                 Money::fromRaw(c.pivot.sum(c.pivot.child(0, 0), 0, 0)).toDouble());
    }

    // Every bar of the graph carries its label under it, the first and the
    // last too, on the screen sizes the till serves, whether the bars are
    // items or their names.
    void graphLabelsEveryBar_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QSize>("size");
        QTest::newRow("items, 1280x1024") << "Item" << QSize(1280, 1024);
        QTest::newRow("items, 1024x768") << "Item" << QSize(1024, 768);
        QTest::newRow("names, 1024x768") << "DESCR" << QSize(1024, 768);
    }
    void graphLabelsEveryBar() {
        QFETCH(QString, rows);
        QFETCH(QSize, size);
        BackOfficeTill t;
        QVERIFY(t.ready);
        demo::addDemoSales(t.pos(), t.m->today(), 10);
        CubeFromDate = t.m->today().addDays(-10);
        CubeToDate = t.m->today();
        Tf_cube c(*t.m);
        c.setWindowState(Qt::WindowNoState);
        c.resize(size);
        // The window is shown before activation so the chart is laid out at the row's size.
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QVERIFY(c.activate().ok());
        QVERIFY(c.waitForLines().ok());
        onlyRows(c, {rows});
        // Page 1 is the graph tab.
        c.RzPageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QChart* chart = c.chartView->chart();
        const auto axes = chart->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        auto* x = qobject_cast<QBarCategoryAxis*>(axes.first());
        QVERIFY(x);
        const QStringList categories = x->categories();
        // At least eight categories, so crowded labels would show up as missing.
        QVERIFY2(categories.size() >= 8, qPrintable(categories.join(u' ')));
        // What the picture shows under the bars: the axis' visible texts,
        // whole, inside the view, once the chart is laid out.
        const auto unlabelled = [&] {
            QStringList shown;
            const QRectF view = c.chartView->sceneRect();
            for (QGraphicsItem* item : c.chartView->scene()->items()) {
                auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                // Counts a label only when it is visible and lies wholly inside the view's scene
                // rectangle, so a clipped first or last label counts as missing.
                if (text && text->isVisible() && view.contains(text->sceneBoundingRect()))
                    shown << text->toPlainText();
            }
            QStringList missing;
            for (const QString& category : categories)
                if (!shown.contains(category)) missing << category;
            return missing;
        };
        // QTRY_VERIFY2 repeats the check while processing events until it passes or times out,
        // because the chart lays itself out after the tab switch.
        QTRY_VERIFY2(unlabelled().isEmpty(),
                     qPrintable(unlabelled().join(u' ') + QStringLiteral(" have no label")));
        // An optional picture per data row; its save result is not checked.
        if (qEnvironmentVariableIsSet("TILL_SHOTS"))
            c.grab().save(qEnvironmentVariable("TILL_SHOTS") +
                          QStringLiteral("/cube-labels-%1-%2.png").arg(rows).arg(size.width()));
    }

    void chartAxisIsRound_data() {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("a few units") << 0.0 << 13.5;
        QTest::newRow("on a tick") << 0.0 << 100.0;
        QTest::newRow("money") << 0.0 << 545.05;
        QTest::newRow("large") << 0.0 << 1234567.0;
        QTest::newRow("below one") << 0.0 << 0.37;
        // A negative lowest value, so the axis must reach below zero.
        QTest::newRow("refunds") << -38.0 << 712.0;
        // A zero range, where the axis still needs a top above its bottom.
        QTest::newRow("nothing") << 0.0 << 0.0;
    }
    void chartAxisIsRound() {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        // Checks cube::chartAxis directly, without building a chart.
        const cube::ChartAxis a = cube::chartAxis(lowest, highest);
        QVERIFY(a.bottom <= std::min(lowest, 0.0));
        QVERIFY(a.top >= highest);
        QVERIFY(a.top > a.bottom);
        // The top lies within a step of the highest value. When the highest is 0 or below, the
        // axis instead tops out at exactly one step, as with 0 and 0.
        QVERIFY(a.top - highest < a.step || (highest <= 0 && a.top == a.step));
        // The bottom is at most a step under min(lowest, 0). For -38 with a step of 100, a bottom
        // of -100 passes.
        QVERIFY(std::min(lowest, 0.0) - a.bottom < a.step);
        QVERIFY(a.ticks >= 2 && a.ticks <= 12);
        // The tick count must match the range, so a bottom of 0, a top of 600 and a step of 100
        // give 7 ticks, and it stays between 2 and 12.
        QCOMPARE(qRound((a.top - a.bottom) / a.step) + 1, a.ticks);
        for (int i = 0; i < a.ticks; ++i) {
            const double tick = a.bottom + i * a.step;
            // Printing each tick with a.decimals must reproduce it. A step of 0.05, for example,
            // needs two decimals.
            const double shown = QString::number(tick, 'f', a.decimals).toDouble();
            QVERIFY2(qAbs(shown - tick) <= 1e-9 * qMax(1.0, qAbs(tick)),
                     qPrintable(QStringLiteral("tick %1 shown %2").arg(tick).arg(shown)));
        }
    }

    // Runs only when TILL_SHOTS names a folder.
    void screenshots() {
        if (!qEnvironmentVariableIsSet("TILL_SHOTS")) QSKIP("TILL_SHOTS is not set");
        const QString dir = qEnvironmentVariable("TILL_SHOTS");
        BackOfficeTill t;
        QVERIFY(t.ready);
        demo::addDemoSales(t.pos(), t.m->today(), 30);
        CubeFromDate = t.m->today().addDays(-30);
        CubeToDate = t.m->today();
        Tf_cube c(*t.m);
        c.setWindowState(Qt::WindowNoState);
        c.resize(1280, 800);
        c.show();
        QVERIFY(c.activate().ok());
        QVERIFY(c.waitForLines().ok());
        // The first bill row is expanded so the picture shows its nested lines.
        c.fcxSliceGrid1->expand(c.fcxSliceGrid1->model()->index(0, 0));
        QCoreApplication::processEvents();
        QVERIFY(c.grab().save(dir + QStringLiteral("/cube-grid.png")));
        onlyRows(c, {QStringLiteral("DESCR")});
        // Sites as columns, so the graph shows one bar set per site.
        c.slice.columnFields = {QStringLiteral("SITE")};
        c.columnsList->addItem(QStringLiteral("SITE"));
        c.rebuild();
        c.RzPageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(c.grab().save(dir + QStringLiteral("/cube-graph.png")));
        // The values a filter field lets through.
        c.filtersList->setCurrentRow(0);
        // Only grabs the values dialog when it appears. chooseValues opens it with the first
        // filter field selected.
        whenShown<QDialog>([&](QDialog& d) { d.grab().save(dir + QStringLiteral("/cube-values.png")); });
        c.chooseValues();
    }
};

// Creates the application and runs the private slots in order, feeding each test with its _data
// slot's rows.
QTEST_MAIN(TestCube)
#include "tst_cube.moc"
