/*
 * Builds the table-number keypad: digit keys, a "-" key, letter keys A to F, a clearing key that
 * shows only a picture, the entry, and Ok and Cancel. Clicks and typed characters from kTyped all
 * reach keyClick, which passes the old text and the key to ui::tablenoCKey and puts the result
 * back. Unlike the number keypad, showing does not reset the entry, so a value a caller puts into
 * Edit1 beforehand stays. The clearing key has no caption, so key() answers "Clear" from a stored
 * pointer instead of searching by caption.
 */
#include "ui/p_tablenoc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pickers.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

// Set only by the first dialog constructed, and cleared by that dialog's destructor.
Tf_tablenoC* f_tablenoC = nullptr;

namespace {

// Typed digits, "-" and the letters A to F (either case) go through the
// keypad entry rule like the keys; other printable characters are ignored.
const QString kTyped = QStringLiteral("0123456789-ABCDEF");

// The clearing key's picture: an eraser arrow pointing left with a cross.
QIcon clearIcon() {
    // The pixmap is 40 by 28, the same size the key's icon size is set to, and starts transparent
    // so only the drawn shape shows on the key.
    QPixmap pix(40, 28);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The tip at (1, 14) sits on the body's middle line, and the two strokes of the cross meet at
    // (25, 14) on that same line.
    QPolygonF shape({QPointF(1, 14), QPointF(12, 2), QPointF(39, 2), QPointF(39, 26), QPointF(12, 26)});
    p.setPen(QPen(ui::theme::kStop, 2));
    p.setBrush(ui::theme::kNote);
    p.drawPolygon(shape);
    p.drawLine(QPointF(19, 8), QPointF(31, 20));
    p.drawLine(QPointF(31, 8), QPointF(19, 20));
    return QIcon(pix);
}

}  // namespace

Tf_tablenoC::Tf_tablenoC(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, false, true)) {
    setObjectName(QStringLiteral("f_tablenoC"));
    if (!f_tablenoC) f_tablenoC = this;
    setWindowTitle(QStringLiteral("Table No"));
    ui::theme::setLook(this, "framed");

    const auto press = [this](const QString& caption) { keyClick(caption); };
    auto addKey = [this, press](const QString& caption, QSize size) {
        return ui::captionKey(caption, this, size, press);
    };

    auto* title = new QLabel(windowTitle(), this);
    title->setFont(ui::pixelFont(title->font(), 18, true));
    title->setAlignment(Qt::AlignCenter);

    auto* keys = new QGridLayout;
    keys->setSpacing(6);
    // An empty caption marks the cell for the clearing key; that key is built apart from the
    // others because it shows a picture yet must still send "Clear".
    const QStringList rows[] = {{"4", "3", "2", "1"}, {"8", "7", "6", "5"}, {"", "-", "0", "9"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (rows[r][c].isEmpty()) {
                clearKey = ui::touchKey(QString(), this, QSize(84, 70));
                clearKey->setObjectName(QStringLiteral("clearKey"));
                clearKey->setIcon(clearIcon());
                clearKey->setIconSize(QSize(40, 28));
                clearKey->setAccessibleName(QStringLiteral("Clear"));
                // The key has no caption of its own, so it sends "Clear" by hand; tablenoCKey
                // answers that with an empty entry.
                connect(clearKey, &QPushButton::clicked, this, [this] { keyClick(QStringLiteral("Clear")); });
                keys->addWidget(clearKey, r, c);
            } else {
                keys->addWidget(addKey(rows[r][c], QSize(84, 70)), r, c);
            }
        }
    }
    auto* letters = new QHBoxLayout;
    letters->setSpacing(6);
    // The letter keys use the same caption-to-keyClick path as the digits, so "A" appends just as
    // "1" does.
    for (const char* l : {"A", "B", "C", "D", "E", "F"})
        letters->addWidget(addKey(QString::fromLatin1(l), QSize(52, 60)));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 30, true));
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setMinimumHeight(60);
    ui::typeThroughKeys(Edit1, kTyped, true, press);

    // The answer buttons get the object names fcImageBtn1 and fcImageBtn3, matching the members
    // that hold them.
    const ui::AnswerButtons answers = ui::answerButtons(this, {.ok = QStringLiteral("Ok"),
                                                               .okName = QStringLiteral("fcImageBtn1"),
                                                               .cancelName = QStringLiteral("fcImageBtn3"),
                                                               .size = {150, 60}});
    fcImageBtn1 = answers.ok;
    fcImageBtn3 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 8, 12, 12);
    box->setSpacing(10);
    box->addWidget(title);
    box->addLayout(keys);
    box->addLayout(letters);
    box->addWidget(Edit1);
    box->addLayout(answers.row(false));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_tablenoC::~Tf_tablenoC() {
    if (f_tablenoC == this) f_tablenoC = nullptr;
}

QPushButton* Tf_tablenoC::key(const QString& caption) const {
    // A caption search would not find the clearing key, because its caption is empty.
    if (caption == QLatin1String("Clear")) return clearKey;
    return ui::findCaptionKey(this, caption);
}

void Tf_tablenoC::keyClick(const QString& caption) {
    // The entry is rebuilt from its old text and the key, and focus returns to it so typing
    // continues after a click.
    Edit1->setText(ui::tablenoCKey(Edit1->text(), caption));
    Edit1->setFocus();
}

void Tf_tablenoC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Nothing is reset here, so preset text survives; end(false) puts the cursor after that text
    // without selecting it.
    Edit1->setFocus();
    Edit1->end(false);
}
