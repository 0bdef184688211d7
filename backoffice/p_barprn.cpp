/*
 * The barcode label printing window. The user builds a list in the memory dataset `mitems` by item
 * code, by barcode or from the stock list, edits labels in the grid, then prints one of three
 * layouts. Each print builds the `sttmp` label rows through labels::buildLabelRows, refreshes
 * LabelRowsSource, previews and empties the rows again. While the window exists it registers the
 * list as "frxbarcodes" and the label rows as "frxsttemp" with the report module; the destructor
 * unregisters both.
 */
#include "backoffice/p_barprn.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/labels.h"
#include "backoffice/labelsheet.h"
#include "backoffice/labelsource.h"
#include "backoffice/preview.h"
#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/report/report.h"
#include "ui/p_repmodule.h"
#include "ui/reportdesigner.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

// Points to the first window built while it is unset; the destructor clears it only when it is
// that window.
Tf_barprn* f_barprn = nullptr;

namespace backoffice {

// The list as the grid shows it: the item, the printed code, the item's
// description, the labels, and "Pack", which shows the labels too. Cells
// other than the description can be edited; a value that does not fit its
// field leaves the cell as it was.
class LabelListModel : public QAbstractTableModel {
public:
    LabelListModel(Dataset& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {
        // Any change to the set of rows resets the whole model; a change to one row repaints that
        // row's five columns.
        connect(&list, &Dataset::rowsChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(&list, &Dataset::rowChanged, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); });
    }
    static constexpr int kColumns = 5;
    QHash<QString, QString> descriptions;  // item code -> DESCR1

    int rowCount(const QModelIndex& p = {}) const override {
        // A closed list shows no rows.
        return p.isValid() || !list_.isActive() ? 0 : list_.recordCount();
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : kColumns; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Vertical) return section + 1;
        static const char* captions[kColumns] = {"ITEM", "barcode", "Description", "QTY", "Pack"};
        return QString::fromLatin1(captions[section]);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        // The two number columns, QTY and Pack, are right-aligned.
        if (role == Qt::TextAlignmentRole && i.column() >= 3) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        const QString item = value(i.row(), QStringLiteral("item")).toString();
        switch (i.column()) {
            case 0:
                return item;
            case 1:
                return value(i.row(), QStringLiteral("barcode")).toString();
            case 2:
                // The description comes from the hash filled by lookUpItems; an item not in it
                // shows empty.
                return descriptions.value(item);
            default:
                // Columns 3 and 4 both show qty, so "Pack" shows the label count.
                return value(i.row(), QStringLiteral("qty")).toString();
        }
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        auto f = QAbstractTableModel::flags(i);
        // Only the description column, which is not stored in the list, stays read-only.
        if (i.column() != 2) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override {
        if (role != Qt::EditRole || !i.isValid() || i.column() == 2) return false;
        // The Pack column writes qty as well. Column 2's empty name is never used, because that
        // column is refused above.
        static const char* fields[kColumns] = {"item", "barcode", "", "qty", "qty"};
        const QString text = v.toString().trimmed();
        try {
            // setRecNo is 1-based and grid rows are 0-based.
            list_.setRecNo(i.row() + 1);
            list_.edit();
            Field& f = list_[QString::fromLatin1(fields[i.column()])];
            // An Int field takes only a whole number: "3" sets 3, while "3a" cancels the edit and
            // returns false. A text field is cut to the field's size when it has one, so 25
            // characters typed into item (size 20) keep the first 20.
            if (f.dataType() == db::Type::Int) {
                bool ok = false;
                const int n = text.toInt(&ok);
                if (!ok) {
                    list_.cancel();
                    return false;
                }
                f.setValue(n);
            } else {
                f.setValue(text.left(f.size() > 0 ? f.size() : text.size()));
            }
            list_.post();
            return true;
        } catch (const std::exception& e) {
            // The edit is cancelled on an exception, so the list is not left in edit mode.
            if (list_.isEditing()) list_.cancel();
            qWarning() << "label list:" << e.what();
            return false;
        }
    }

private:
    db::Value value(int row, const QString& field) const { return list_.valueAt(row, list_[field].index()); }
    Dataset& list_;
};

}  // namespace backoffice

namespace {

// Gives each button an object name, so it can be found by name.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

Tf_barprn::Tf_barprn(Tposmodule& module, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), posmodule_(module) {
    setObjectName(QStringLiteral("f_barprn"));
    if (!f_barprn) f_barprn = this;
    setWindowTitle(QStringLiteral("Bar Code Printing"));
    ui::theme::setLook(this, "office");
    // The window keeps a fixed 714 x 538 size.
    setFixedSize(714, 538);

    // The list belongs to the window, and defineListFields makes it a memory table with item,
    // barcode, qty and pack.
    mitems = new Dataset(QStringLiteral("mitems"), this);
    labels::defineListFields(*mitems);

    // Top bar.
    auto* itemLabel = new QLabel(QStringLiteral("Item Code"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("By Item Code"));
    auto* barLabel = new QLabel(QStringLiteral("Barcode"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    RzBitBtn5 = button(QStringLiteral("..."), "RzBitBtn5", this);
    RzBitBtn5->setFixedWidth(64);
    auto* top = new QHBoxLayout;
    top->addWidget(itemLabel);
    top->addWidget(Edit1, 1);
    top->addSpacing(8);
    top->addWidget(barLabel);
    top->addWidget(Edit2, 1);
    top->addWidget(RzBitBtn5);

    // The list.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new backoffice::LabelListModel(*mitems, this);
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    DBGrid1->verticalHeader()->setDefaultSectionSize(40);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->setColumnWidth(1, 160);
    DBGrid1->setColumnWidth(3, 70);
    DBGrid1->setColumnWidth(4, 70);
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The footer is recounted on every change to the list, including edits of qty in the grid.
    connect(mitems, &Dataset::rowsChanged, this, &Tf_barprn::updateFooter);
    connect(mitems, &Dataset::rowChanged, this, &Tf_barprn::updateFooter);

    // Bottom bar.
    RzBitBtn1 = button(QStringLiteral("Exit"), "RzBitBtn1", this);
    RzBitBtn2 = button(QStringLiteral("Label"), "RzBitBtn2", this);
    RzBitBtn3 = button(QStringLiteral("Bar Code "), "RzBitBtn3", this);
    RzMenuButton1 = button(QStringLiteral("Utilities"), "RzMenuButton1", this);
    RzBitBtn4 = button(QStringLiteral("Bar Code  RTM"), "RzBitBtn4", this);
    btnDelete = button(QStringLiteral("Delete Row"), "btnDelete", this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* empty = PopupMenu1->addAction(QStringLiteral("Empty Data"));
    empty->setObjectName(QStringLiteral("EmptyData1"));
    QAction* design = PopupMenu1->addAction(QStringLiteral("RTM Design"));
    design->setObjectName(QStringLiteral("RTMDesign1"));
    RzMenuButton1->setMenu(PopupMenu1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(RzBitBtn1);
    bottom->addStretch(1);
    bottom->addWidget(RzBitBtn2);
    bottom->addWidget(RzBitBtn3);
    bottom->addWidget(RzMenuButton1);
    bottom->addWidget(RzBitBtn4);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(8);
    page->addLayout(top);
    page->addWidget(DBGrid1, 1);
    auto* under = new QHBoxLayout;
    under->addWidget(btnDelete);
    under->addStretch(1);
    under->addWidget(footer);
    page->addLayout(under);
    page->addLayout(bottom);

    // No button is a default one: Enter belongs to the two entry fields.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tf_barprn::Edit1Enter);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tf_barprn::Edit2Enter);
    connect(RzBitBtn5, &QPushButton::clicked, this, &Tf_barprn::RzBitBtn5Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(RzBitBtn1);  // Escape and the close box leave, as "Exit" does
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_barprn::RzBitBtn2Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_barprn::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &Tf_barprn::RzBitBtn4Click);
    connect(btnDelete, &QPushButton::clicked, this, &Tf_barprn::deleteRow);
    // The Delete key works only while the grid has focus and does the same as "Delete Row".
    auto* del = new QShortcut(QKeySequence::Delete, DBGrid1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &Tf_barprn::deleteRow);
    connect(empty, &QAction::triggered, this, &Tf_barprn::EmptyData1Click);
    connect(design, &QAction::triggered, this, &Tf_barprn::RTMDesign1Click);

    // The label layout starts as the built-in sheet; templates read the list
    // and the label rows while the window is open.
    ppReport1.loadFromText(labels::sheetLayoutText(), QStringLiteral("bar3.rtm"));
    labelRows_ = std::make_unique<LabelRowsSource>(module);
    // Without a report module nothing is registered or shared. "Bar Code" and "Label" then build
    // and empty the rows without previewing, and only the built-in layout prints.
    if (repmodule) {
        ppReport1.shareSourcesOf(repmodule->frxReport1);
        repmodule->registerDataset(QStringLiteral("frxbarcodes"), *mitems);
        repmodule->registerDataset(QStringLiteral("frxsttemp"), labelRows_.get());
    }
    // The list starts open and empty.
    mitems->open();
    updateFooter();
}

Tf_barprn::~Tf_barprn() {
    // Unregisters the same two names the constructor registered, so templates no longer reach this
    // window's data.
    if (repmodule) {
        repmodule->unregisterDataset(QStringLiteral("frxbarcodes"));
        repmodule->unregisterDataset(QStringLiteral("frxsttemp"));
    }
    if (f_barprn == this) f_barprn = nullptr;
}

void Tf_barprn::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // closeEvent closes the list, so a window shown again reopens it, empty.
    if (!mitems->isActive()) mitems->open();
    // Descriptions are read again on each showing, so items stored since then appear.
    lookUpItems();
    Edit1->setFocus();
}

void Tf_barprn::closeEvent(QCloseEvent* e) {
    mitems->close();  // the list is lost with the window
    QDialog::closeEvent(e);
}

void Tf_barprn::lookUpItems() {
    // The descriptions the grid shows, from the till's item list.
    model_->descriptions.clear();
    try {
        db::Result r = posmodule_.pos().query(QStringLiteral("select ITEM, DESCR1 from STOCK"));
        for (const db::Row& row : r.rows) model_->descriptions.insert(row[0].toString(), row[1].toString());
    } catch (const std::exception& e) {
        qWarning() << "label list descriptions:" << e.what();
    }
    // The label rows look their items up in the data module's item list.
    try {
        // The item list is opened only if it is closed; a failure is only logged.
        if (!posmodule_.locstock->isActive()) posmodule_.locstock->open();
    } catch (const std::exception& e) {
        qWarning() << "label rows item list:" << e.what();
    }
}

void Tf_barprn::updateFooter() {
    int rows = 0;
    int64_t count = 0;
    if (mitems->isActive()) {
        rows = mitems->recordCount();
        const int q = (*mitems)[QStringLiteral("qty")].index();
        // Labels is the sum of qty. Example: three rows with qty 2, 1 and 4 show "Rows: 3
        // Labels: 7".
        for (int r = 0; r < rows; ++r) count += mitems->valueAt(r, q).toInt();
    }
    footer->setText(QStringLiteral("Rows: %1     Labels: %2").arg(rows).arg(count));
}

void Tf_barprn::Edit1Enter() {
    // The entry is cleared before the lookup, so the next code starts in an empty field.
    const QString code = Edit1->text();
    Edit1->clear();
    const int before = mitems->recordCount();
    // The warning comes only when ui::show reports the lookup done, the text was not blank and no
    // row was added.
    if (ui::show(labels::addByItemCode(posmodule_, *mitems, code)) && !code.trimmed().isEmpty() &&
        mitems->recordCount() == before)
        ui::dialogs().message(QStringLiteral("No item has the code %1.").arg(code.trimmed()),
                              ui::Icon::Warning);
    // Selects the last row, where a new row goes.
    DBGrid1->selectRow(mitems->recordCount() - 1);
    Edit1->setFocus();
}

void Tf_barprn::Edit2Enter() {
    const QString code = Edit2->text();
    Edit2->clear();
    const int before = mitems->recordCount();
    if (ui::show(labels::addByBarcode(posmodule_, *mitems, code)) && !code.trimmed().isEmpty() &&
        mitems->recordCount() == before)
        ui::dialogs().message(QStringLiteral("No item has the barcode %1.").arg(code), ui::Icon::Warning);
    DBGrid1->selectRow(mitems->recordCount() - 1);
    Edit2->setFocus();
}

void Tf_barprn::RzBitBtn5Click() {
    // The stock list works on the data module's item query: its filter line
    // is emptied while the list shows and always put back.
    Dataset& stock = *posmodule_.stock;
    const QString kept = stock.sql().value(1);
    QString chosen;
    try {
        stock.close();
        stock.setSqlLine(1, QString());
        stock.open();
        ui::Question q;
        q.kind = QStringLiteral("stocklist");
        q.caption = QStringLiteral("Stock List");
        const ui::Answer a = ui::dialogs().ask(q);
        // The stock query's current row is taken when the list is accepted; an answer text, when
        // given, takes its place.
        if (a.accepted && stock.isActive() && !stock.isEmpty())
            chosen = stock[QStringLiteral("ITEM")].asString();
        if (a.accepted && !a.text.isEmpty()) chosen = a.text;
    } catch (const std::exception& e) {
        qWarning() << "stock list:" << e.what();
    }
    stock.close();
    stock.setSqlLine(1, kept);
    // Nothing chosen does nothing; otherwise the code goes through Edit1Enter as if it had been
    // typed.
    if (chosen.isEmpty()) return;
    Edit1->setText(chosen);
    Edit1Enter();
}

void Tf_barprn::RzBitBtn3Click() {
    // "Bar Code" prints no blanks. A failed preview is only logged, and the rows are emptied
    // either way.
    labels::buildLabelRows(posmodule_, *mitems);
    labelRows_->refresh();
    if (repmodule) {
        const Outcome o =
            backoffice::previewTemplate(repmodule->frxReport1, QStringLiteral("barcodeprn.fr3"), this);
        if (!o) qWarning() << "barcodeprn.fr3:" << o.text();
    }
    labels::emptyLabelRows(posmodule_);
}

void Tf_barprn::RzBitBtn2Click() {
    // The default answer is "0". A cancelled box gives no value, which counts as 0 blanks, and
    // printing goes on; a refused answer stops before any rows are built.
    const auto answer = ui::dialogs().input(QString(), QStringLiteral("  ...Leave.  "), QStringLiteral("0"));
    int blanks = 0;
    if (!ui::show(labels::blankLabels(answer.value_or(QString()), &blanks))) return;
    labels::buildLabelRows(posmodule_, *mitems, blanks);
    labelRows_->refresh();
    if (repmodule) {
        const QString file = QStringLiteral("labelprn.fr3");
        const Outcome o = backoffice::previewTemplate(repmodule->frxReport1, file, this, true);
        if (!o) {
            // A failed preview shows the template's path where it was found, or where it was
            // expected beside the application.
            const QString found = report::locateReportFile(file);
            ui::dialogs().message(
                found.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(file) : found);
        }
    }
    labels::emptyLabelRows(posmodule_);
}

void Tf_barprn::RzBitBtn4Click() {
    labels::buildLabelRows(posmodule_, *mitems);
    labelRows_->refresh();
    // "Bar Code RTM" prints the window's own layout, so it works without the report module.
    const Outcome o = backoffice::previewTemplate(ppReport1, QStringLiteral("bar3.rtm"), this, true);
    if (!o) qWarning() << "bar3.rtm:" << o.text();
    labels::emptyLabelRows(posmodule_);
}

void Tf_barprn::EmptyData1Click() {
    // Closing a memory table drops its rows; reopening gives an empty list.
    mitems->close();
    mitems->open();
}

void Tf_barprn::RTMDesign1Click() {
    // An empty layout is reloaded from the built-in sheet, so the designer always starts with a
    // layout.
    if (ppReport1.text().isEmpty())
        ppReport1.loadFromText(labels::sheetLayoutText(), QStringLiteral("bar3.rtm"));
    ui::ReportDesigner designer(ppReport1, this);
    designer.setWindowTitle(QStringLiteral("Report Manager"));
    designer.exec();
}

void Tf_barprn::deleteRow() {
    const QModelIndex i = DBGrid1->currentIndex();
    // No current row, or a closed list, is ignored.
    if (!i.isValid() || !mitems->isActive()) return;
    try {
        // The 0-based grid row becomes the 1-based record number.
        mitems->setRecNo(i.row() + 1);
        mitems->remove();
    } catch (const std::exception& e) {
        qWarning() << "label list:" << e.what();
    }
}
