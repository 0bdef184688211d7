/*
 * Builds the number keypad dialog: an entry line with a "." key, a grid of digit keys, a row of
 * weight keys, and OK and Cancel. Every clicked key, and every typed digit, "." or "-", reaches
 * keyClick. keyClick replaces the entry with ui::tablenoKey applied to the old text and the key's
 * caption, so the entry rule sits in pickers.cpp rather than in the widgets. Each showing resets
 * the entry to "0", and the caller reads Edit1 after OK.
 */
#include "ui/p_tableno.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pickers.h"
#include "ui/touchkeys.h"

// Set only by the first dialog constructed; a later instance leaves it pointing at the first one.
Tf_tableno* f_tableno = nullptr;

namespace {
// Typed digits, "." and "-" go through the keypad entry rule like the keys;
// other printable characters are not part of a number.
const QString kTyped = QStringLiteral("0123456789.-");
}  // namespace

Tf_tableno::Tf_tableno(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, true)) {
    setObjectName(QStringLiteral("f_tableno"));
    if (!f_tableno) f_tableno = this;
    setWindowTitle(QStringLiteral("  "));

    // One handler serves both clicked keys and typing, so a typed character edits the entry
    // exactly as the key with that caption would.
    const auto press = [this](const QString& caption) { keyClick(caption); };
    auto addKey = [this, press](const QString& caption, QSize size = ui::kTouchKey) {
        return ui::captionKey(caption, this, size, press);
    };

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 30, true));
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setMinimumHeight(60);
    ui::typeThroughKeys(Edit1, kTyped, false, press);

    auto* top = new QHBoxLayout;
    top->addWidget(Edit1, 1);
    top->addWidget(addKey(QStringLiteral(".")));

    auto* keys = new QGridLayout;
    keys->setSpacing(6);
    // The cells are filled left to right, so each row reads 4 3 2 1, then 8 7 6 5, then Clear - 0
    // 9; each caption is also the string keyClick receives.
    const QStringList rows[] = {{"4", "3", "2", "1"}, {"8", "7", "6", "5"}, {"Clear", "-", "0", "9"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) keys->addWidget(addKey(rows[r][c], QSize(84, 70)), r, c);

    auto* weights = new QHBoxLayout;
    weights->setSpacing(6);
    for (const ui::WeightKey& w : ui::kWeightKeys) {
        // A weight key's caption is also what ui::tablenoKey looks up, and that key replaces the
        // whole entry with its kilograms instead of appending to it.
        QPushButton* b = addKey(QString::fromLatin1(w.caption), QSize(64, 56));
        b->setFont(ui::pixelFont(b->font(), 17, true));
        b->setProperty("key", QStringLiteral("weight"));
        weights->addWidget(b);
    }

    const ui::AnswerButtons answers = ui::answerButtons(this, {.size = {150, 60}});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(10);
    box->addLayout(top);
    box->addLayout(keys);
    box->addLayout(weights);
    box->addLayout(answers.row(false));
    // With a fixed size constraint the dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_tableno::~Tf_tableno() {
    if (f_tableno == this) f_tableno = nullptr;
}

QPushButton* Tf_tableno::key(const QString& caption) const {
    return ui::findCaptionKey(this, caption);
}

void Tf_tableno::keyClick(const QString& caption) {
    // The whole text is recomputed from the old text and the key, and focus returns to the entry
    // so typing can continue after a click.
    Edit1->setText(ui::tablenoKey(Edit1->text(), caption));
    Edit1->setFocus();
}

void Tf_tableno::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The entry is reset on every showing, after the base handler runs, so a value from the
    // previous use never carries over.
    Edit1->setText(QStringLiteral("0"));
    Edit1->setFocus();
}
