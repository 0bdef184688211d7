/*
 * Shows sold lines as a pivot grid and a bar chart over a slice the user arranges in four field
 * lists and a checkable measure list. Tf_cube::activate starts the read of the lines. When the
 * connection is a db::FbConnection, the read runs on a second attachment in a background thread,
 * and a database-grouped view of the outer row field is shown first. linesArrived then moves the
 * lines into data and enables the slice editor. Every change to the lists ends in rebuild, which
 * reads the slice back, builds a new cube::Pivot and hands it to PivotModel for the tree view and
 * to rebuildChart for the chart. The rebuilding_ flag silences the list signals while the code
 * itself fills or reorders the lists.
 */
#include "backoffice/p_cube.h"

#include <QAbstractItemModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "ui/theme.h"

// Read by activate only when Query1 has a period; otherwise the loads get null dates.
QDate CubeFromDate;
QDate CubeToDate;
// Points at the first Tf_cube still open: the constructor sets it only when it is empty, and the
// destructor clears it only when it points at that window.
Tf_cube* f_cube = nullptr;

namespace backoffice {

// The pivot as a tree: the row fields' values, outer to inner, then the
// grand total; one column per column key and measure.
class PivotModel : public QAbstractItemModel {
public:
    explicit PivotModel(QObject* parent) : QAbstractItemModel(parent) {}
    // The reset brackets the pointer change, so views drop every index into the old pivot. Callers
    // set nullptr before moving a new pivot into the object this points to, and set it back
    // afterwards.
    void setPivot(const cube::Pivot* p) {
        beginResetModel();
        pivot_ = p;
        endResetModel();
    }
    // Internal ids are pivot node numbers, with node 0 as the root. At the top level the rows are
    // the root's children plus one more row, the grand total, which also carries id 0. With 3
    // outer values, rows 0 to 2 are those values and row 3 is the total.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (!pivot_ || row < 0 || column < 0 || column >= columnCount()) return {};
        const int p = parent.isValid() ? int(parent.internalId()) : 0;
        const cube::Pivot::Node& n = pivot_->nodes[size_t(p)];
        if (!parent.isValid() && row == n.childCount) return createIndex(row, column, quintptr(0));
        if (row >= n.childCount) return {};
        return createIndex(row, column, quintptr(pivot_->child(p, row)));
    }
    // A node's parent index is the row of its parent among the grandparent's children. Node 0 and
    // the root's children have no parent index.
    QModelIndex parent(const QModelIndex& child) const override {
        if (!pivot_ || !child.isValid()) return {};
        const int node = int(child.internalId());
        if (node == 0) return {};
        const int p = pivot_->nodes[size_t(node)].parent;
        if (p <= 0) return {};
        const int grand = pivot_->nodes[size_t(p)].parent;
        const cube::Pivot::Node& g = pivot_->nodes[size_t(grand)];
        // The binary search relies on each node's children being stored in childList in ascending
        // node order; the position found is the parent's row.
        const auto begin = pivot_->childList.begin() + g.firstChild;
        const auto it = std::lower_bound(begin, begin + g.childCount, p);
        return createIndex(int(it - begin), 0, quintptr(p));
    }
    // The grand-total row (id 0) has nothing under it, and only column 0 carries children, as Qt's
    // tree views expect.
    int rowCount(const QModelIndex& parent = {}) const override {
        if (!pivot_) return 0;
        if (!parent.isValid()) return pivot_->nodes[0].childCount + 1;
        if (parent.column() != 0) return 0;
        const int node = int(parent.internalId());
        return node == 0 ? 0 : pivot_->nodes[size_t(node)].childCount;
    }
    int columnCount(const QModelIndex& = {}) const override {
        // Column 0 holds the row text, followed by cellsPerNode() value columns, one per column
        // key and measure.
        return pivot_ ? 1 + pivot_->cellsPerNode() : 1;
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!pivot_ || !i.isValid()) return {};
        const int node = int(i.internalId());
        if (role == Qt::TextAlignmentRole && i.column() > 0) return int(Qt::AlignRight | Qt::AlignVCenter);
        // The grand-total row is shown in bold.
        if (role == Qt::FontRole && node == 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role != Qt::DisplayRole) return {};
        if (i.column() == 0) return pivot_->rowText(node);
        // Value columns run measure-fastest: with 2 measures, column 5 is cell 4, which is column
        // key 2, measure 0.
        const int cell = i.column() - 1;
        const int nm = int(pivot_->measures.size());
        return cube::formatMeasure(pivot_->sum(node, cell / nm, cell % nm));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || !pivot_) return {};
        // The first header names the row fields from outer to inner, joined with " / ".
        if (section == 0) return pivot_->rowFields.join(QStringLiteral(" / "));
        const int cell = section - 1;
        const int nm = int(pivot_->measures.size());
        const QString measure = pivot_->measures[cell % nm].caption;
        // With no column fields there is a single column key, so the header is the measure alone;
        // otherwise the column key's text sits above the measure on a second line.
        if (pivot_->columnFields.isEmpty()) return measure;
        return pivot_->columnText(cell / nm) + QStringLiteral("\n") + measure;
    }

private:
    const cube::Pivot* pivot_ = nullptr;
};

}  // namespace backoffice

namespace {

// Makes a key with autoDefault off, so Enter in the dialog does not press it.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // The focus frame is thicker than the plain one: room for it, so that
    // the caption of a focused key is not squeezed.
    b->ensurePolished();
    b->setMinimumWidth(b->sizeHint().width() + 4);
    return b;
}

// Gives two raw field names a readable caption; every other field is shown under its own name. The
// field name itself is kept in the item's UserRole.
QString measureCaption(const QString& field) {
    if (field == QLatin1String("All QTy")) return QStringLiteral("Qty");
    if (field == QLatin1String("TOTAL")) return QStringLiteral("Total");
    return field;
}

// Returns the items' texts from top to bottom; in the rows and columns lists this order is the
// order of the pivot's levels.
QStringList itemsOf(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

}  // namespace

// Builds the window, fills the lists from the slice and maximises itself; nothing is read here,
// since activate does the reading.
Tf_cube::Tf_cube(Tposmodule& module, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), posmodule_(module) {
    setObjectName(QStringLiteral("f_cube"));
    if (!f_cube) f_cube = this;
    setWindowTitle(QString());
    ui::theme::setLook(this, "office");

    // Top panel: two edit boxes, the exit and the slice's state.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : {Edit1, Edit2}) e->setFixedWidth(140);
    btnExit = button(QStringLiteral("Exit"), QStringLiteral("btnExit"), this);
    btnExit->setMinimumWidth(110);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    auto* top = new QHBoxLayout;
    top->addWidget(btnExit);
    top->addWidget(Edit1);
    top->addWidget(Edit2);
    top->addWidget(status, 1);

    // The slice: lists of fields; drag a field from one list to another, or
    // choose it and press a button.
    auto makeList = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setDragDropMode(QAbstractItemView::DragDrop);
        l->setDefaultDropAction(Qt::MoveAction);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // Drops into a list arrive as inserted rows. The rebuild waits for the event loop, so it
        // sees the lists after the drag has ended, including the removal from the source list.
        // Moves made by this code set rebuilding_ and then rebuild once themselves.
        connect(l->model(), &QAbstractItemModel::rowsInserted, this, [this] {
            if (!rebuilding_) QTimer::singleShot(0, this, &Tf_cube::rebuild);
        });
        // Only one list keeps a selection, so listWithChoice finds the list last chosen in.
        // clearSelection leaves the other lists' current items in place, which is why that check
        // also asks isSelected.
        connect(l, &QListWidget::itemSelectionChanged, this, [this, l] {
            if (!l->selectedItems().isEmpty())
                for (QListWidget* other : {fieldsList, filtersList, rowsList, columnsList, measuresList})
                    if (other && other != l) other->clearSelection();
        });
        return l;
    };
    fieldsList = makeList("fieldsList");
    filtersList = makeList("filtersList");
    rowsList = makeList("rowsList");
    columnsList = makeList("columnsList");
    // Measures are not dragged: their check boxes decide, and each check change rebuilds at once.
    measuresList = new QListWidget(this);
    measuresList->setObjectName(QStringLiteral("measuresList"));
    connect(measuresList, &QListWidget::itemChanged, this, [this] {
        if (!rebuilding_) rebuild();
    });
    auto* side = new QGridLayout;
    side->setSpacing(4);
    auto title = [this](const QString& t) {
        auto* l = new QLabel(t, this);
        l->setProperty("role", QStringLiteral("title"));
        return l;
    };
    side->addWidget(title(QStringLiteral("Fields")), 0, 0);
    side->addWidget(fieldsList, 1, 0);
    side->addWidget(title(QStringLiteral("Filters")), 0, 1);
    side->addWidget(filtersList, 1, 1);
    side->addWidget(title(QStringLiteral("Rows")), 2, 0);
    side->addWidget(rowsList, 3, 0);
    side->addWidget(title(QStringLiteral("Columns")), 2, 1);
    side->addWidget(columnsList, 3, 1);
    side->addWidget(title(QStringLiteral("Measures")), 4, 0, 1, 2);
    side->addWidget(measuresList, 5, 0, 1, 2);
    auto* tools = new QGridLayout;
    tools->setSpacing(4);
    const QList<std::pair<QString, QString>> captions = {{"To Rows", "btnRows"},
                                                         {"To Columns", "btnColumns"},
                                                         {"To Filters", "btnFilters"},
                                                         {"Remove", "btnRemove"},
                                                         {"Up", "btnUp"},
                                                         {"Down", "btnDown"},
                                                         {"Values...", "btnValues"}};
    // Seven keys, two to a grid row; the index picks the action. The first four move the chosen
    // field to rows (2), columns (3), filters (1) and back to fields (0), in moveChosen's
    // numbering.
    for (int i = 0; i < captions.size(); ++i) {
        QPushButton* b = button(captions[i].first, captions[i].second, this);
        tools->addWidget(b, i / 2, i % 2);
        connect(b, &QPushButton::clicked, this, [this, i] {
            switch (i) {
                case 0:
                    moveChosen(2);
                    break;
                case 1:
                    moveChosen(3);
                    break;
                case 2:
                    moveChosen(1);
                    break;
                case 3:
                    moveChosen(0);
                    break;
                case 4:
                    moveChosenBy(-1);
                    break;
                case 5:
                    moveChosenBy(1);
                    break;
                default:
                    chooseValues();
            }
        });
    }
    auto* sideBox = new QVBoxLayout;
    sideBox->addLayout(side, 1);
    sideBox->addLayout(tools);
    auto* sideWidget = new QWidget(this);
    sideWidget->setObjectName(QStringLiteral("sliceEditor"));
    sideWidget->setLayout(sideBox);
    sideWidget->setFixedWidth(330);
    sliceEditor_ = sideWidget;

    // Grid and graph.
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    fcxSliceGrid1 = new QTreeView(this);
    fcxSliceGrid1->setObjectName(QStringLiteral("fcxSliceGrid1"));
    fcxSliceGrid1->setUniformRowHeights(true);
    fcxSliceGrid1->setAlternatingRowColors(true);
    fcxSliceGrid1->header()->setDefaultSectionSize(130);
    fcxSliceGrid1->header()->setDefaultAlignment(Qt::AlignCenter);
    fcxSliceGrid1->header()->setStretchLastSection(false);
    fcxSliceGrid1->header()->setTextElideMode(Qt::ElideRight);
    model_ = new backoffice::PivotModel(this);
    fcxSliceGrid1->setModel(model_);
    // A tap on a row opens or closes it (the arrow is small for a finger);
    // the keys + and - and the arrows do the same from the keyboard.
    fcxSliceGrid1->setExpandsOnDoubleClick(false);
    // A click in any column toggles the row through its first column, where the tree keeps
    // children; a leaf row or the grand total is left alone.
    connect(fcxSliceGrid1, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        const QModelIndex first = i.siblingAtColumn(0);
        if (model_->rowCount(first) > 0) fcxSliceGrid1->setExpanded(first, !fcxSliceGrid1->isExpanded(first));
    });
    RzPageControl1->addTab(fcxSliceGrid1, QStringLiteral("Grid"));

    auto* graph = new QWidget(this);
    auto* chartTools = new QHBoxLayout;
    QPushButton* labelsKey =
        button(QStringLiteral("Values on Bars"), QStringLiteral("btnChartLabels"), graph);
    labelsKey->setCheckable(true);
    QPushButton* legendKey = button(QStringLiteral("Legend"), QStringLiteral("btnChartLegend"), graph);
    legendKey->setCheckable(true);
    legendKey->setChecked(true);
    chartTools->addWidget(labelsKey);
    chartTools->addWidget(legendKey);
    chartTools->addStretch(1);
    chartView = new QChartView(graph);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    auto* graphBox = new QVBoxLayout(graph);
    graphBox->addLayout(chartTools);
    graphBox->addWidget(chartView, 1);
    RzPageControl1->addTab(graph, QStringLiteral("Graph"));
    // Value labels are set when the series is made, so turning them on or off rebuilds the chart.
    connect(labelsKey, &QPushButton::toggled, this, [this](bool on) {
        chartLabels_ = on;
        rebuildChart();
    });
    // Switches the legend on the chart shown now.
    connect(legendKey, &QPushButton::toggled, this, [this](bool on) {
        if (chartView->chart()) chartView->chart()->legend()->setVisible(on);
    });

    auto* body = new QHBoxLayout;
    body->addWidget(sliceEditor_);
    body->addWidget(RzPageControl1, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(top);
    page->addLayout(body, 1);

    // linesLoaded_ is still false, so filling the lists builds no pivot; the grid stays empty
    // until activate.
    fillLists();
    fcxSliceGrid1->setFocus();
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tf_cube::~Tf_cube() {
    // The grid must not read the pivot while the window goes.
    model_->setPivot(nullptr);
    // stop_ is the cancel flag handed to pending_, so the background load is asked to stop. join
    // then waits for the thread, which must end before reader_ and pending_ go.
    stop_ = true;
    if (readerThread_.joinable()) readerThread_.join();
    // The attachment is closed only after the thread that used it has ended.
    if (reader_) reader_->close();
    if (f_cube == this) f_cube = nullptr;
}

Outcome Tf_cube::activate() {
    const bool period = Query1.hasPeriod();
    const QDate from = period ? CubeFromDate : QDate();
    const QDate to = period ? CubeToDate : QDate();
    // needed lists the fields the pivot reads: the row and column fields and the measures' fields.
    QStringList needed = slice.rowFields + slice.columnFields;
    QStringList measures;
    for (const cube::Measure& m : slice.measures) measures << m.field;
    needed += measures;

    // The lines are read on an attachment of their own, in the background.
    if (auto* fb = dynamic_cast<db::FbConnection*>(&posmodule_.pos()))
        reader_ = std::make_unique<db::FbConnection>(fb->databaseName(), QString::fromLatin1(kDatabaseUser),
                                                     QString::fromLatin1(kDatabasePassword));
    // Without a second attachment, the lines are read here on the module's connection and the full
    // pivot is built at once.
    if (!reader_) {
        const Outcome o = data.load(posmodule_.pos(), Query1, from, to, needed);
        if (!o) return o;
        linesLoaded_ = true;
        rebuild();
        return Outcome::done();
    }

    // The first view: the outer row field (and the column fields) summed by
    // the database, which is quick even over a year of lines.
    if (!slice.rowFields.isEmpty()) {
        cube::Slice first = slice;
        // The first view keeps only the outermost row field and drops any value exclusions: row
        // fields [A, B] give a view grouped by A and the column fields.
        first.rowFields = slice.rowFields.mid(0, 1);
        first.excluded.clear();
        const Outcome o = data.loadGrouped(posmodule_.pos(), Query1, from, to,
                                           first.rowFields + first.columnFields, measures);
        // A failed grouped read ends activate. An outcome that is neither failed nor true shows no
        // first view, and the grid waits for the lines.
        if (o.isFailed()) return o;
        if (o) {
            cube::Pivot p;
            if (cube::buildPivot(data, first, p)) {
                // The model lets go of the old pivot before the new one is moved into its place,
                // and takes it back afterwards.
                model_->setPivot(nullptr);
                pivot = std::move(p);
                model_->setPivot(&pivot);
                fcxSliceGrid1->setColumnWidth(0, 380);
                rebuildChart();
            }
        }
    }
    status->setText(QStringLiteral("Reading the lines..."));
    // The slice cannot be changed until the lines are in; rebuild would return early anyway while
    // linesLoaded_ is false.
    sliceEditor_->setEnabled(false);

    // The lines load into a separate Data, so data keeps the grouped lines of the first view while
    // the thread runs; stop_ lets the destructor cut the load short.
    pending_ = std::make_unique<cube::Data>();
    pending_->setCancel(&stop_);
    // The thread writes only pending_ and pendingResult_, and the GUI thread reads them after
    // join, which orders the writes before the reads. An exception becomes a failed outcome, and
    // in every case linesArrived is queued onto the window's thread.
    readerThread_ = std::thread([this, from, to, needed] {
        try {
            reader_->open();
            pendingResult_ = pending_->load(*reader_, Query1, from, to, needed);
        } catch (const std::exception& e) {
            pendingResult_ = Outcome::failed(QStringLiteral("The sold lines could not be read."), e);
        }
        QMetaObject::invokeMethod(
            this, [this] { linesArrived(); }, Qt::QueuedConnection);
    });
    return Outcome::done();
}

// Blocks until the background load ends, handles its result as the queued call would, and returns
// that result. The queued call arrives later, finds linesLoaded_ set and does nothing.
Outcome Tf_cube::waitForLines() {
    linesArrived();
    return pendingResult_;
}

void Tf_cube::linesArrived() {
    // Runs at most once; it returns at once when no thread was started.
    if (linesLoaded_ || !readerThread_.joinable()) return;
    readerThread_.join();
    linesLoaded_ = true;
    sliceEditor_->setEnabled(true);
    // On a failed read the message is shown and data keeps the lines it held, so the first view
    // stays.
    if (!pendingResult_) {
        status->setText(QString());
        ui::show(pendingResult_);
        return;
    }
    data = std::move(*pending_);
    pending_.reset();
    rebuild();
}

void Tf_cube::fillLists() {
    // Set while filling, since addItems and check states would otherwise emit the signals that
    // start a rebuild.
    rebuilding_ = true;
    for (QListWidget* l : {fieldsList, filtersList, rowsList, columnsList, measuresList}) l->clear();
    filtersList->addItems(slice.filterFields);
    rowsList->addItems(slice.rowFields);
    columnsList->addItems(slice.columnFields);
    QStringList measureFields;
    for (const cube::Measure& m : slice.measures) measureFields << m.field;
    const QStringList placed = slice.filterFields + slice.rowFields + slice.columnFields;
    QStringList measureOrder = measureFields;
    for (const cube::FieldDef& d : cube::fieldDefs()) {
        // Each field not placed as a filter, row or column goes to the fields list, in fieldDefs
        // order.
        if (!placed.contains(d.name)) fieldsList->addItem(d.name);
        if (d.measure && !measureOrder.contains(d.name)) measureOrder << d.name;
    }
    // The slice's measures first, then the other money fields.
    for (const QString& name : measureOrder) {
        auto* item = new QListWidgetItem(measureCaption(name), measuresList);
        // The item shows the caption and keeps the field name in UserRole, which sliceFromLists
        // reads back.
        item->setData(Qt::UserRole, name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(measureFields.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    rebuilding_ = false;
}

// Reads the slice back from the lists, leaving its excluded values as they are. Measures come in
// list order, only the checked ones, each with its caption and its field.
void Tf_cube::sliceFromLists() {
    slice.filterFields = itemsOf(filtersList);
    slice.rowFields = itemsOf(rowsList);
    slice.columnFields = itemsOf(columnsList);
    slice.measures.clear();
    for (int i = 0; i < measuresList->count(); ++i) {
        const QListWidgetItem* it = measuresList->item(i);
        if (it->checkState() == Qt::Checked)
            slice.measures << cube::Measure{it->text(), it->data(Qt::UserRole).toString()};
    }
}

void Tf_cube::rebuild() {
    // Does nothing while code fills or moves the lists, or before the lines are in.
    if (rebuilding_ || !linesLoaded_) return;
    sliceFromLists();
    if (slice.measures.isEmpty()) {
        status->setText(QStringLiteral("Choose a measure."));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    cube::Pivot next;
    // Builds into a local pivot, so a failure leaves the old grid and chart as they were.
    const Outcome o = cube::buildPivot(data, slice, next);
    if (!o) {
        ui::show(o);
        return;
    }
    model_->setPivot(nullptr);
    pivot = std::move(next);
    model_->setPivot(&pivot);
    fcxSliceGrid1->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    fcxSliceGrid1->setColumnWidth(0, 380);
    // The status shows all lines read against the pivot's passedRows.
    status->setText(QStringLiteral("%1 lines, %2 shown").arg(data.rowCount()).arg(pivot.passedRows));
    rebuildChart();
}

namespace {

// Fits the labels under the bars to the room of each (the plot's width over
// the bars): upright when the widest does not fit across, then smaller while
// a line of text does not fit the room. It only turns and shrinks, so the
// layouts it brings about come to an end.
void fitCategoryLabels(QBarCategoryAxis& x, const QRectF& plot) {
    // With no categories or no width yet, the room is unknown, so nothing is done.
    if (x.count() == 0 || plot.width() <= 0) return;
    constexpr int kSmallest = 7;  // pixels: still read at a glance
    constexpr double kPadding = 4;
    // For example, an 800 px plot with 20 categories gives each label 40 px.
    const double room = plot.width() / x.count();
    QFont font = x.labelsFont();
    if (x.labelsAngle() == 0) {
        const QFontMetricsF m(font);
        double widest = 0;
        for (const QString& c : x.categories()) widest = std::max(widest, m.horizontalAdvance(c));
        // Once turned upright, a label takes one line of text across its bar, which the loop below
        // compares with the room.
        if (widest + kPadding > room) x.setLabelsAngle(-90);
    }
    if (x.labelsAngle() == 0) return;
    // With a room of 14 px, the font loses one pixel at a time until its line height plus 4 fits
    // within 14, or until it reaches 7 px.
    while (font.pixelSize() > kSmallest && QFontMetricsF(font).height() + kPadding > room)
        font.setPixelSize(font.pixelSize() - 1);
    // The font is set only when it changed, so a call that changes nothing sets nothing.
    if (font != x.labelsFont()) x.setLabelsFont(font);
}

}  // namespace

// Makes a new chart from the current pivot each time and gives it to the view; with no sets the
// chart stays empty.
void Tf_cube::rebuildChart() {
    auto* chart = new QChart;
    QLinearGradient back(0, 0, 0, 1);
    back.setCoordinateMode(QGradient::ObjectBoundingMode);
    back.setColorAt(0, ui::theme::kBase);
    back.setColorAt(1, ui::theme::kButton);
    chart->setBackgroundBrush(back);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Categories: the outer row field's values (the first 30); sets: each
    // column key (the first 12) with the first measure, side by side.
    const cube::ChartData d = cube::chartData(pivot, 30, 12);
    if (!d.sets.empty()) {
        auto* bars = new QBarSeries;
        // lowest and highest start at 0, so the value axis always takes in zero: when all bars are
        // positive, the range runs up from 0.
        double lowest = 0, highest = 0;
        for (const cube::ChartSet& s : d.sets) {
            auto* set = new QBarSet(s.name);
            for (int64_t raw : s.values) {
                // Values come as raw money integers and are turned into amounts for the bars.
                const double v = Money::fromRaw(raw).toDouble();
                *set << v;
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            bars->append(set);
        }
        bars->setLabelsVisible(chartLabels_);
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        x->append(d.categories);
        // More than 8 categories start upright; fitCategoryLabels may still turn fewer upright
        // once the plot's width is known.
        x->setLabelsAngle(d.categories.size() > 8 ? -90 : 0);
        x->setTruncateLabels(false);
        QFont small = x->labelsFont();
        // The size is given in pixels because fitCategoryLabels shrinks by pixelSize, which a size
        // in points would not provide.
        small.setPixelSize(12);
        x->setLabelsFont(small);
        chart->addAxis(x, Qt::AlignBottom);
        bars->attachAxis(x);
        // The chart leaves out the label of a bar at either end that is
        // wider than its bar's room: the labels are turned upright, and made
        // smaller, until each fits its room, once the room is known.
        connect(chart, &QChart::plotAreaChanged, x, [x](const QRectF& plot) { fitCategoryLabels(*x, plot); });
        // Round ticks shown exactly, so that every bar reads true.
        const cube::ChartAxis a = cube::chartAxis(lowest, highest);
        auto* y = new QValueAxis;
        y->setRange(a.bottom, a.top);
        y->setTickCount(a.ticks);
        // The decimals come from chartAxis; for example, 2 gives the format %.2f.
        y->setLabelFormat(QStringLiteral("%.%1f").arg(a.decimals));
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(y);
        QString title = QStringLiteral("%1 by %2").arg(pivot.measures[0].caption, pivot.rowFields[0]);
        // The title tells when categories were cut, for example "the first 30 of 45".
        if (d.allCategories > int(d.categories.size()))
            title += QStringLiteral(" (the first %1 of %2)").arg(d.categories.size()).arg(d.allCategories);
        chart->setTitle(title);
    }
    // The old chart is deleted only after the view holds the new one.
    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}

// Returns the list whose current item is also selected; the measures list is never chosen here.
QListWidget* Tf_cube::listWithChoice() const {
    for (QListWidget* l : {fieldsList, filtersList, rowsList, columnsList})
        if (l->currentItem() && l->currentItem()->isSelected()) return l;
    return nullptr;
}

void Tf_cube::moveChosen(int target) {
    QListWidget* from = listWithChoice();
    if (!from) return;
    // target follows the numbering 0 fields, 1 filters, 2 rows, 3 columns.
    QListWidget* to = QList<QListWidget*>{fieldsList, filtersList, rowsList, columnsList}.value(target);
    if (from == to) return;
    // rebuilding_ keeps addItem's rowsInserted from queuing a second rebuild; one rebuild follows
    // directly.
    rebuilding_ = true;
    QListWidgetItem* item = from->takeItem(from->currentRow());
    to->addItem(item);
    // The moved item stays current in its new list, so the next key acts on it.
    to->setCurrentItem(item);
    rebuilding_ = false;
    rebuild();
}

void Tf_cube::moveChosenBy(int step) {
    QListWidget* l = listWithChoice();
    if (!l) return;
    const int row = l->currentRow();
    const int to = row + step;
    // At either end nothing moves: row 0 with a step of -1 gives -1.
    if (to < 0 || to >= l->count()) return;
    rebuilding_ = true;
    QListWidgetItem* item = l->takeItem(row);
    l->insertItem(to, item);
    l->setCurrentItem(item);
    rebuilding_ = false;
    rebuild();
}

// Lets the user pick which values of a chosen filter, row or column field pass. Unchecked values
// go into slice.excluded for that field, and OK rebuilds.
void Tf_cube::chooseValues() {
    QListWidget* l = listWithChoice();
    if (!l || l == fieldsList) return;
    const QString field = l->currentItem()->text();
    const cube::Dimension* d = data.dimension(field);
    if (!d) return;
    constexpr int kMost = 2000;
    QDialog box(this);
    box.setObjectName(QStringLiteral("f_cubevalues"));
    box.setWindowTitle(field);
    auto* values = new QListWidget(&box);
    // operator[] makes an empty set for a field that has none, and that set is edited in place.
    QSet<int32_t>& out = slice.excluded[field];
    // "[Null]" only when some line has no value.
    const bool nulls = std::find(d->codes.begin(), d->codes.end(), 0) != d->codes.end();
    const int shown = std::min(int(d->values.size()), kMost);
    // Code 0 is the null value and is listed only when present; real values start at 1, and each
    // item keeps its code in UserRole.
    for (int c = nulls ? 0 : 1; c < shown; ++c) {
        auto* it = new QListWidgetItem(d->text(c), values);
        it->setData(Qt::UserRole, c);
        // The item is not user-checkable, so its check changes only through toggle below.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setCheckState(out.contains(c) ? Qt::Unchecked : Qt::Checked);
    }
    // A tap anywhere on a value, or Enter on it, lets it through or not.
    auto toggle = [](QListWidgetItem* it) {
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    connect(values, &QListWidget::itemClicked, &box, toggle);
    connect(values, &QListWidget::itemActivated, &box, toggle);
    auto* all = button(QStringLiteral("All"), QStringLiteral("btnAll"), &box);
    auto* none = button(QStringLiteral("None"), QStringLiteral("btnNone"), &box);
    auto setAll = [values](Qt::CheckState s) {
        for (int i = 0; i < values->count(); ++i) values->item(i)->setCheckState(s);
    };
    connect(all, &QPushButton::clicked, &box, [setAll] { setAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, &box, [setAll] { setAll(Qt::Unchecked); });
    auto* answers = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    connect(answers, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    connect(answers, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* keys = new QHBoxLayout;
    keys->addWidget(all);
    keys->addWidget(none);
    keys->addStretch(1);
    keys->addWidget(answers);
    auto* v = new QVBoxLayout(&box);
    auto* title = new QLabel(field, &box);
    title->setProperty("role", QStringLiteral("title"));
    v->addWidget(title);
    // Past 2000 values, the rest are not listed, and this note says so.
    if (int(d->values.size()) > kMost)
        v->addWidget(
            new QLabel(QStringLiteral("The first %1 of %2 values").arg(kMost).arg(d->values.size()), &box));
    v->addWidget(values, 1);
    v->addLayout(keys);
    box.resize(420, 560);
    if (box.exec() != QDialog::Accepted) return;
    // OK rewrites the whole set from the listed items, so values past the first 2000 end up let
    // through.
    out.clear();
    for (int i = 0; i < values->count(); ++i)
        if (values->item(i)->checkState() != Qt::Checked)
            out.insert(values->item(i)->data(Qt::UserRole).toInt());
    rebuild();
}
