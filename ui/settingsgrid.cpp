/*
 * Builds a one-column table whose cell widgets edit a Dataset's columns, one editor per Row, with
 * the captions in the vertical header. Each change goes through write() to configedit::setSetting,
 * and a refusal brings back the stored values with reload() before the outcome is shown. The event
 * filter turns Enter, Tab and Backtab on an editor into focusRow() moves. captions_ is put into
 * the current language at start, on each language change and on each show.
 */
#include "ui/settingsgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "data/configedit.h"
#include "data/dataset.h"
#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/touchkeys.h"

namespace {
constexpr int kRowHeight = 42;
}

SettingsGrid::SettingsGrid(Dataset& data, const std::vector<Row>& rows, QWidget* parent)
    : QTableWidget(int(rows.size()), 1, parent), data_(data), rows_(rows) {
    setFont(ui::pixelFont(font(), 16));
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setFont(ui::pixelFont(font(), 16, true));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The table's own Tab moving between cells is off; the event filter moves between editors
    // instead.
    setTabKeyNavigation(false);

    QStringList captions;
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row& r = rows_[size_t(i)];
        captions << r.caption;
        QWidget* editor = nullptr;
        switch (r.editor) {
            case Editor::Heading: {
                auto* label = new QLabel(r.caption, this);
                label->setFont(ui::pixelFont(font(), 16, true));
                label->setProperty("tone", QStringLiteral("section"));
                // A heading shows its caption in the cell and leaves the header blank. captions_
                // keeps the blank, so fieldName() gives "This field" for it.
                captions.last() = QString();
                editor = label;
                break;
            }
            case Editor::Check: {
                auto* box = new QCheckBox(this);
                box->setProperty("finger", true);
                connect(box, &QCheckBox::clicked, this,
                        [this, i](bool on) { write(i, on ? QStringLiteral("1") : QStringLiteral("0")); });
                editor = box;
                break;
            }
            case Editor::Choice:
            case Editor::Fixed: {
                auto* combo = new QComboBox(this);
                combo->addItems(r.values);
                combo->setEditable(r.editor == Editor::Choice);
                combo->setFont(font());
                connect(combo, &QComboBox::activated, this,
                        [this, i, combo] { write(i, combo->currentText()); });
                if (combo->lineEdit())
                    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, i, combo] {
                        const Field* f = data_.findField(rows_[size_t(i)].column);
                        if (f && f->asString() != combo->currentText()) write(i, combo->currentText());
                    });
                editor = combo;
                break;
            }
            case Editor::Text: {
                auto* edit = new QLineEdit(this);
                connect(edit, &QLineEdit::editingFinished, this, [this, i, edit] {
                    const Field* f = data_.findField(rows_[size_t(i)].column);
                    if (f && f->asString() != edit->text()) write(i, edit->text());
                });
                editor = edit;
                break;
            }
        }
        editor->setObjectName(r.column.isEmpty() ? QStringLiteral("heading") : r.column);
        editor->installEventFilter(this);
        // Typing in an editable combo goes to its line edit, so that gets the filter too;
        // eventFilter matches it through its parent.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
        setCellWidget(i, 0, editor);
        editors_.push_back(editor);
    }
    captions_ = captions;
    showCaptions();
    connect(&platform::translator(), &platform::Translator::languageChanged, this,
            &SettingsGrid::showCaptions);
    reload();
}

void SettingsGrid::showCaptions() {
    QStringList shown;
    for (const QString& c : captions_) shown << platform::translator().tr(this, c);
    setVerticalHeaderLabels(shown);
}

QString SettingsGrid::fieldName(int row) const {
    // A row out of range gives an empty caption, and an empty caption falls back to "This field".
    const QString shown = platform::translator().tr(this, captions_.value(row)).simplified();
    return shown.isEmpty() ? QStringLiteral("This field") : shown;
}

void SettingsGrid::showEvent(QShowEvent* e) {
    // The window that holds the grid may have taken the translator since.
    showCaptions();
    QTableWidget::showEvent(e);
}

QWidget* SettingsGrid::editorOf(const QString& column) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].column.compare(column, Qt::CaseInsensitive) == 0) return editors_[i];
    return nullptr;
}

void SettingsGrid::reload() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Field* f = rows_[i].column.isEmpty() ? nullptr : data_.findField(rows_[i].column);
        // Headings and missing fields show empty, and so does every editor while the dataset is
        // inactive or has no record.
        const QString value = f && data_.isActive() && !data_.isEmpty() ? f->asString() : QString();
        QWidget* e = editors_[i];
        // Blocks the editor's own signals while it is filled, so showing a value is not taken as a
        // change to write.
        const QSignalBlocker block(e);
        if (auto* edit = qobject_cast<QLineEdit*>(e)) {
            edit->setText(value);
        } else if (auto* combo = qobject_cast<QComboBox*>(e)) {
            if (combo->isEditable())
                combo->setEditText(value);
            else
                combo->setCurrentIndex(combo->findText(value));
        } else if (auto* box = qobject_cast<QCheckBox*>(e)) {
            // A check box reads the field itself: it is checked only for 1 and unchecked for any
            // other value or no field.
            box->setChecked(f && f->asInt() == 1);
        }
    }
}

void SettingsGrid::write(int row, const QString& text) {
    const Outcome o = configedit::setSetting(data_, rows_[size_t(row)].column, text, fieldName(row));
    // On refusal the editors are reset first, so the stored value is back on screen when the
    // message shows.
    if (!o) {
        reload();
        ui::show(o);
    }
}

void SettingsGrid::focusRow(int row, int step) {
    // Walks from the next row in the direction of step, skipping headings, and stops at either end
    // without wrapping. For rows Text, Heading, Check, starting at row 0 with step 1 skips row 1
    // and focuses row 2.
    for (int r = row + step; r >= 0 && r < int(editors_.size()); r += step) {
        if (rows_[size_t(r)].editor == Editor::Heading) continue;
        scrollTo(model()->index(r, 0));
        editors_[size_t(r)]->setFocus(Qt::TabFocusReason);
        if (auto* combo = qobject_cast<QComboBox*>(editors_[size_t(r)]); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(editors_[size_t(r)]))
            edit->selectAll();
        return;
    }
}

bool SettingsGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QTableWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    // Shift+Tab arrives as Backtab; a Tab with Shift held is not taken as forward.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)))
        step = 1;
    else if (key->key() == Qt::Key_Backtab)
        step = -1;
    if (step == 0) return QTableWidget::eventFilter(watched, event);
    for (size_t i = 0; i < editors_.size(); ++i) {
        QWidget* e = editors_[i];
        if (watched == e || (watched->parent() == e)) {
            // Leaving the row writes what was typed first.
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) emit edit->editingFinished();
            focusRow(int(i), step);
            return true;
        }
    }
    return QTableWidget::eventFilter(watched, event);
}
