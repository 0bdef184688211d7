#include "ui/p_tablenoc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/pickers.h"
#include "ui/touchkeys.h"

Tf_tablenoC* f_tablenoC = nullptr;

namespace {

const QString kTyped = QStringLiteral("0123456789-ABCDEF");

// The clearing key's picture: an eraser arrow pointing left with a cross.
QIcon clearIcon() {
    QPixmap pix(40, 28);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF shape({QPointF(1, 14), QPointF(12, 2), QPointF(39, 2), QPointF(39, 26), QPointF(12, 26)});
    p.setPen(QPen(QColor(150, 30, 30), 2));
    p.setBrush(QColor(255, 230, 230));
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
    setStyleSheet(QStringLiteral("QDialog#f_tablenoC { border: 2px solid #4a5a70; }"));

    auto addKey = [this](const QString& caption, QSize size) {
        QPushButton* b = ui::touchKey(caption, this, size);
        b->setObjectName(QStringLiteral("key ") + caption);
        connect(b, &QPushButton::clicked, this, [this, caption] { keyClick(caption); });
        return b;
    };

    auto* title = new QLabel(windowTitle(), this);
    title->setFont(ui::pixelFont(title->font(), 18, true));
    title->setAlignment(Qt::AlignCenter);

    auto* keys = new QGridLayout;
    keys->setSpacing(6);
    const QStringList rows[] = {{"4", "3", "2", "1"}, {"8", "7", "6", "5"}, {"", "-", "0", "9"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (rows[r][c].isEmpty()) {
                clearKey = ui::touchKey(QString(), this, QSize(84, 70));
                clearKey->setObjectName(QStringLiteral("clearKey"));
                clearKey->setIcon(clearIcon());
                clearKey->setIconSize(QSize(40, 28));
                clearKey->setAccessibleName(QStringLiteral("Clear"));
                connect(clearKey, &QPushButton::clicked, this, [this] { keyClick(QStringLiteral("Clear")); });
                keys->addWidget(clearKey, r, c);
            } else {
                keys->addWidget(addKey(rows[r][c], QSize(84, 70)), r, c);
            }
        }
    }
    auto* letters = new QHBoxLayout;
    letters->setSpacing(6);
    for (const char* l : {"A", "B", "C", "D", "E", "F"})
        letters->addWidget(addKey(QString::fromLatin1(l), QSize(52, 60)));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 30, true));
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setMinimumHeight(60);
    Edit1->installEventFilter(this);

    fcImageBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    fcImageBtn1->setObjectName(QStringLiteral("fcImageBtn1"));
    fcImageBtn1->setDefault(true);
    fcImageBtn3 = new QPushButton(QStringLiteral("Cancel"), this);
    fcImageBtn3->setObjectName(QStringLiteral("fcImageBtn3"));
    fcImageBtn3->setAutoDefault(false);
    for (QPushButton* b : {fcImageBtn1, fcImageBtn3}) {
        b->setMinimumSize(150, 60);
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(fcImageBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(fcImageBtn3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fcImageBtn1);
    buttons->addWidget(fcImageBtn3);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 8, 12, 12);
    box->setSpacing(10);
    box->addWidget(title);
    box->addLayout(keys);
    box->addLayout(letters);
    box->addWidget(Edit1);
    box->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_tablenoC::~Tf_tablenoC() {
    if (f_tablenoC == this) f_tablenoC = nullptr;
}

QPushButton* Tf_tablenoC::key(const QString& caption) const {
    if (caption == QLatin1String("Clear")) return clearKey;
    return findChild<QPushButton*>(QStringLiteral("key ") + caption);
}

void Tf_tablenoC::keyClick(const QString& caption) {
    Edit1->setText(ui::tablenoCKey(Edit1->text(), caption));
    Edit1->setFocus();
}

void Tf_tablenoC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Edit1->setFocus();
    Edit1->end(false);
}

// Typed digits, "-" and the letters A to F (either case) go through the
// keypad entry rule like the keys; other printable characters are ignored.
bool Tf_tablenoC::eventFilter(QObject* watched, QEvent* e) {
    // Keys add to the entry and never replace a selection, so the entry
    // shows none (focus by Tab or on showing would select it all).
    if (watched == Edit1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Edit1, [this] { Edit1->deselect(); });
    if (watched == Edit1 && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text().toUpper();
        if (t.size() == 1 && t[0].isPrint()) {
            if (kTyped.contains(t)) keyClick(t);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
