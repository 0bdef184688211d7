/*
 * Edits the EXTCOMP dataset's code, type and company in a grid, with every cell edit checked
 * before it is kept. The delegate never writes the model: it hands typed text to cellEdited, and
 * the grid turns the closing of an editor into a move of +1, -1 or 0 through editorClosed. Both
 * queue applyEdit, which runs each edit through extcomp::setCell, makes a refused cell current
 * again, and otherwise moves along the cells row by row. Add, Delete and Save first commit any
 * open editor through commitEditor. Save then checks, confirms overwritten codes, saves and
 * closes, while Exit, Esc and the close box cancel every change.
 */
#include "backoffice/p_extcomp.h"

#include <QComboBox>
#include <QCompleter>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "backoffice/extcomp.h"
#include "data/datasetmodel.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

// Points at the first open window and is cleared by that window's destructor.
Tf_extcomp* f_extcomp = nullptr;

namespace {

// The dataset fields shown, in grid column order; a column number indexes this list.
const QStringList kColumns = {QStringLiteral("CODE"), QStringLiteral("MYTYPE"), QStringLiteral("COMPANY")};
constexpr int kTypeColumn = 1;

// The grid: the editor of a cell can be committed from outside (a tap on
// "Save All" while a cell is still being typed), and where Tab, Shift+Tab or
// Enter would take the editor is left to the window, which moves on once the
// edit has been checked.
class CodesGrid : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int)> editorClosed;  // +1 next cell, -1 previous, 0 stay

    // commitData sends the editor's text through the delegate's setModelData to the window, and
    // the close then reports a move of 0.
    void commitOpenEditor() {
        if (state() != EditingState) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Closes an open editor without keeping what it held; false when none was open.
    bool revertOpenEditor() {
        if (state() != EditingState) return false;
        QWidget* editor = indexWidget(currentIndex());
        if (!editor) return false;
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }

protected:
    // Tab gives EditNextItem and Enter gives SubmitModelCache, both counted as +1, while Shift+Tab
    // gives -1. The base view gets NoHint so it neither moves nor opens the next cell itself; the
    // window does that after its checks.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        int move = 0;
        if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache)
            move = 1;
        else if (hint == QAbstractItemDelegate::EditPreviousItem)
            move = -1;
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (editorClosed) editorClosed(move);
    }
};

// Edits go through the window's checks instead of straight into the row.
// The type cell takes a type typed (completed as it is typed: "b" gives
// BARCODE) or picked from its list.
class CodesDelegate : public QStyledItemDelegate {
public:
    CodesDelegate(Tf_extcomp* window) : QStyledItemDelegate(window), window_(window) {}

    // Only the type column gets a combo box; the other columns get the usual editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != kTypeColumn) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("TypeEditor"));
        box->addItems(extcomp::types());
        box->setEditable(true);
        // NoInsert keeps a typed type that is not in the list out of the list; the text still goes
        // to the window, whose check decides.
        box->setInsertPolicy(QComboBox::NoInsert);
        if (QCompleter* c = box->completer()) {
            c->setCaseSensitivity(Qt::CaseInsensitive);
            c->setCompletionMode(QCompleter::InlineCompletion);
        }
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QString type = index.data(Qt::EditRole).toString();
            // A stored type not in the list gives index -1, and setEditText then shows the stored
            // text anyway.
            box->setCurrentIndex(box->findText(type));
            box->setEditText(type);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // The model is never written here. An unchanged cell is ignored, and any other text goes to
    // cellEdited, which queues it for applyEdit's checks.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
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

// Large keys for the bar, with autoDefault off so Enter in the grid does not press one.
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

    // The grid's headers come from the fields' display labels, set here for the three shown
    // columns; a field that is not found is skipped.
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
    // Any key typed on a cell starts editing it.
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
    // The dataset's record follows the grid's row, numbered from 1, so row 0 is record 1. This is
    // skipped while a record is being edited, and errors are logged rather than leaving the slot.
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
    // Also from a cell's editor (a line editor keeps Ctrl+Delete for its own use).
    connect(new QShortcut(QKeySequence(Qt::Key_Insert), DBGrid1, nullptr, nullptr,
                          Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &Tf_extcomp::AddRowClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), DBGrid1, nullptr, nullptr,
                          Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &Tf_extcomp::DeleteRowClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            &Tf_extcomp::RzBitBtn1Click);
    // This and cellEdited only queue applyEdit. On Enter, setModelData's cellEdited queues one
    // call and this queues a second; the first takes the edit and the move together, and the
    // second finds nothing and returns true.
    grid->editorClosed = [this](int move) {
        move_ = move;
        QTimer::singleShot(0, this, &Tf_extcomp::applyEdit);
    };
    KeyHint =
        new QLabel(QStringLiteral("Enter / Tab: next cell   Insert: new row   Ctrl+Delete: delete row   "
                                  "F2: Save All   Esc: Exit"),
                   this);
    KeyHint->setObjectName(QStringLiteral("KeyHint"));
    KeyHint->setProperty("tone", QStringLiteral("quiet"));
    KeyHint->setWordWrap(true);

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
    root->addWidget(KeyHint);
    root->addLayout(bar);

    platform::translator().add(this);
    // The first row is made current when there is one.
    if (model->rowCount() > 0) DBGrid1->setCurrentIndex(model->index(0, 0));
    DBGrid1->setFocus();
}

Tf_extcomp::~Tf_extcomp() {
    if (f_extcomp == this) f_extcomp = nullptr;
}

// Edits collect in pending_ and are applied together by the next applyEdit.
void Tf_extcomp::cellEdited(int row, int column, const QString& text) {
    pending_.append({row, column, text});
    QTimer::singleShot(0, this, &Tf_extcomp::applyEdit);
}

// Returns false when a refused edit was shown and ui::show did not report true; the refused cell
// is then current and no move is made.
bool Tf_extcomp::applyEdit() {
    // The move is taken and cleared first, so a later queued call does not repeat it.
    const int move = std::exchange(move_, 0);
    if (pending_.isEmpty() && move == 0) return true;
    const QList<Edit> edits = std::exchange(pending_, {});
    QModelIndex current = DBGrid1->currentIndex();
    bool ok = true;
    for (const Edit& edit : edits) {
        const Outcome o =
            extcomp::setCell(*posmodule_.EXTCOMP, edit.row, kColumns.value(edit.column), edit.text);
        // The current index is made again from its row and column after each edit, since an older
        // index may no longer match the model once setCell has run.
        if (current.isValid()) current = DBGrid1->model()->index(current.row(), current.column());
        if (o.ok()) continue;
        // The refused cell is the current one, to be typed again.
        current = DBGrid1->model()->index(edit.row, edit.column);
        DBGrid1->setCurrentIndex(current);
        // ok stays true only while every ui::show call on a refusal reports true.
        ok = ui::show(o) && ok;
    }
    if (current.isValid()) DBGrid1->setCurrentIndex(current);
    DBGrid1->setFocus();
    if (ok && move != 0 && current.isValid()) {
        // Enter and Tab go on along the row, then to the next row's code;
        // past the last cell the grid keeps its place.
        const int columns = DBGrid1->model()->columnCount();
        // Cells are counted row by row. With 3 columns, cell (1,2) is 5, and +1 gives 6, which is
        // (2,0). From (2,2) in a 3-row grid, +1 gives 9, past the last cell 8, so nothing moves.
        const int at = current.row() * columns + current.column() + move;
        if (at >= 0 && at < DBGrid1->model()->rowCount() * columns) {
            const QModelIndex next = DBGrid1->model()->index(at / columns, at % columns);
            DBGrid1->setCurrentIndex(next);
            DBGrid1->edit(next);
        }
    }
    return ok;
}

// Sends an open editor's text in and applies it now rather than on the next turn of the event
// loop, so the key's action follows only when the checks pass.
bool Tf_extcomp::commitEditor() {
    static_cast<CodesGrid*>(DBGrid1)->commitOpenEditor();
    return applyEdit();
}

void Tf_extcomp::AddRowClick() {
    if (!commitEditor()) return;
    Dataset& codes = *posmodule_.EXTCOMP;
    if (!ui::show(extcomp::addRow(codes))) return;
    // addRow leaves the new row as the dataset's current record, and its 1-based number gives the
    // grid row, whose code cell is opened for typing.
    const QModelIndex cell = DBGrid1->model()->index(codes.recNo() - 1, 0);
    DBGrid1->setCurrentIndex(cell);
    DBGrid1->setFocus();
    DBGrid1->edit(cell);
}

void Tf_extcomp::DeleteRowClick() {
    if (!commitEditor()) return;
    const QModelIndex current = DBGrid1->currentIndex();
    // With no current cell nothing is deleted; otherwise deleteRow's outcome is passed to
    // ui::show.
    if (!current.isValid()) return;
    ui::show(extcomp::deleteRow(*posmodule_.EXTCOMP, current.row()));
    DBGrid1->setFocus();
}

// Checks every row, asks before changing the stored codes that check reports, saves, and closes
// only when the save succeeds.
void Tf_extcomp::RzBitBtn1Click() {
    if (!commitEditor()) return;  // what was being typed was refused: said, and the window stays
    Dataset& codes = *posmodule_.EXTCOMP;
    // Stays open with every change still in the cache; the row at fault is
    // current, at its first empty cell (else at its code), to be typed.
    auto stay = [&] {
        const QAbstractItemModel* model = DBGrid1->model();
        // stay takes the row from the dataset's current record; the column is the first whose text
        // is blank after trimming, or 0 when none is.
        const int row = codes.recNo() - 1;
        int column = 0;
        while (column < model->columnCount() &&
               !model->index(row, column).data(Qt::EditRole).toString().trimmed().isEmpty())
            ++column;
        DBGrid1->setCurrentIndex(model->index(row, column < model->columnCount() ? column : 0));
        DBGrid1->setFocus();
    };
    QStringList overwrites;
    if (!ui::show(extcomp::check(codes, &overwrites))) return stay();
    // Answering No leaves the window open with the changes still pending, without moving the grid.
    if (!overwrites.isEmpty() &&
        !ui::dialogs().confirm(ui::Icon::Question, ui::Buttons::YesNo,
                               QStringLiteral("These stored codes will change:\n%1\nSave the changes?")
                                   .arg(overwrites.join(u'\n')),
                               windowTitle()))
        return;
    if (!ui::show(extcomp::saveAll(codes))) return stay();
    accept();
}

void Tf_extcomp::RzBitBtn2Click() {
    // Escape while a cell is being typed drops that cell's typing only (a
    // tap on "Exit" has closed the editor before it lands here).
    if (static_cast<CodesGrid*>(DBGrid1)->revertOpenEditor()) {
        DBGrid1->setFocus();
        return;
    }
    // Edits that are queued but not yet applied are dropped with the rest.
    pending_.clear();
    move_ = 0;
    extcomp::cancelAll(*posmodule_.EXTCOMP);
    // The base reject is called here, since this class's reject calls back into this method.
    QDialog::reject();
}

// Sends every reject through the Exit handler, so an open editor is reverted first and the window
// stays.
void Tf_extcomp::reject() {
    RzBitBtn2Click();
}
