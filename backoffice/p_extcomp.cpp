#include "backoffice/p_extcomp.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/extcomp.h"
#include "data/datasetmodel.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

Tf_extcomp* f_extcomp = nullptr;

namespace {

const QStringList kColumns = {QStringLiteral("CODE"), QStringLiteral("MYTYPE"), QStringLiteral("COMPANY")};
constexpr int kTypeColumn = 1;

// The grid: the editor of a cell can be committed from outside (a tap on
// "Save All" while a cell is still being typed).
class CodesGrid : public QTableView {
public:
    using QTableView::QTableView;
    void commitOpenEditor() {
        if (state() != EditingState) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// Edits go through the window's checks instead of straight into the row;
// the type column picks from its list.
class CodesDelegate : public QStyledItemDelegate {
public:
    CodesDelegate(Tf_extcomp* window) : QStyledItemDelegate(window), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != kTypeColumn) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItems(extcomp::types());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() < 0) return;
            text = box->currentText();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            text = line->text();
        } else {
            return;
        }
        if (text == index.data(Qt::EditRole).toString()) return;
        window_->cellEdited(index.row(), index.column(), text);
    }

private:
    Tf_extcomp* window_;
};

QPushButton* barButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ui::theme::font(17, true));
    b->setMinimumSize(120, 44);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Tf_extcomp::Tf_extcomp(Tposmodule& module, QWidget* parent) : QDialog(parent), posmodule_(module) {
    setObjectName(QStringLiteral("f_extcomp"));
    if (!f_extcomp) f_extcomp = this;
    setWindowTitle(QStringLiteral("External Company"));
    setSizeGripEnabled(true);
    resize(591, 359);
    ui::theme::setLook(this, "list");

    Dataset& codes = *posmodule_.EXTCOMP;
    const QStringList titles = {QStringLiteral("Code"), QStringLiteral("Type"), QStringLiteral("Company")};
    for (int i = 0; i < kColumns.size(); ++i)
        if (Field* f = codes.findField(kColumns[i])) f->setDisplayLabel(titles[i]);

    auto* model = new DatasetModel(&codes, this);
    model->setColumns(kColumns);
    model->setEditable(true);
    auto* grid = new CodesGrid(this);
    DBGrid1 = grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setItemDelegate(new CodesDelegate(this));
    DBGrid1->setFont(ui::theme::font(17));
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView* header = DBGrid1->horizontalHeader();
    header->setFont(ui::theme::font(16, true));
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 170);
    DBGrid1->setColumnWidth(kTypeColumn, 109);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&codes](const QModelIndex& i) {
                try {
                    if (i.isValid() && codes.isActive() && !codes.isEditing()) codes.setRecNo(i.row() + 1);
                } catch (const std::exception& e) {
                    qWarning() << "external companies:" << e.what();
                }
            });

    AddRow = barButton(QStringLiteral("Add"), "AddRow", this);
    DeleteRow = barButton(QStringLiteral("Delete"), "DeleteRow", this);
    RzBitBtn1 = barButton(QStringLiteral("Save All"), "RzBitBtn1", this);
    RzBitBtn2 = barButton(QStringLiteral("Exit"), "RzBitBtn2", this);
    connect(AddRow, &QPushButton::clicked, this, &Tf_extcomp::AddRowClick);
    connect(DeleteRow, &QPushButton::clicked, this, &Tf_extcomp::DeleteRowClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_extcomp::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tf_extcomp::RzBitBtn2Click);
    ui::setEscapeButton(RzBitBtn2);  // Esc and the close box drop the changes, as "Exit" does
    connect(new QShortcut(QKeySequence(Qt::Key_Insert), DBGrid1, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Tf_extcomp::AddRowClick);
    connect(
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), DBGrid1, nullptr, nullptr, Qt::WidgetShortcut),
        &QShortcut::activated, this, &Tf_extcomp::DeleteRowClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &Tf_extcomp::RzBitBtn1Click);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(AddRow);
    bar->addWidget(DeleteRow);
    bar->addStretch();
    bar->addWidget(RzBitBtn1);
    bar->addWidget(RzBitBtn2);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bar);

    platform::translator().add(this);
    if (model->rowCount() > 0) DBGrid1->setCurrentIndex(model->index(0, 0));
    DBGrid1->setFocus();
}

Tf_extcomp::~Tf_extcomp() {
    if (f_extcomp == this) f_extcomp = nullptr;
}

void Tf_extcomp::cellEdited(int row, int column, const QString& text) {
    pending_ = {row, column, text};
    QTimer::singleShot(0, this, &Tf_extcomp::applyEdit);
}

bool Tf_extcomp::applyEdit() {
    if (pending_.row < 0) return true;
    const Edit edit = pending_;
    pending_ = {};
    const QModelIndex current = DBGrid1->currentIndex();
    const Outcome o = extcomp::setCell(*posmodule_.EXTCOMP, edit.row, kColumns.value(edit.column), edit.text);
    if (current.isValid()) DBGrid1->setCurrentIndex(DBGrid1->model()->index(current.row(), current.column()));
    return ui::show(o);
}

bool Tf_extcomp::commitEditor() {
    static_cast<CodesGrid*>(DBGrid1)->commitOpenEditor();
    return applyEdit();
}

void Tf_extcomp::AddRowClick() {
    if (!commitEditor()) return;
    Dataset& codes = *posmodule_.EXTCOMP;
    if (!ui::show(extcomp::addRow(codes))) return;
    const QModelIndex cell = DBGrid1->model()->index(codes.recNo() - 1, 0);
    DBGrid1->setCurrentIndex(cell);
    DBGrid1->setFocus();
    DBGrid1->edit(cell);
}

void Tf_extcomp::DeleteRowClick() {
    if (!commitEditor()) return;
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) return;
    ui::show(extcomp::deleteRow(*posmodule_.EXTCOMP, current.row()));
    DBGrid1->setFocus();
}

void Tf_extcomp::RzBitBtn1Click() {
    if (!commitEditor()) return;  // what was being typed was refused: said, and the window stays
    if (!ui::show(extcomp::saveAll(*posmodule_.EXTCOMP))) {
        // Stays open with every change still in the cache; the row at fault is current.
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(posmodule_.EXTCOMP->recNo() - 1, 0));
        return;
    }
    accept();
}

void Tf_extcomp::RzBitBtn2Click() {
    pending_ = {};
    extcomp::cancelAll(*posmodule_.EXTCOMP);
    QDialog::reject();
}

void Tf_extcomp::reject() {
    RzBitBtn2Click();
}
