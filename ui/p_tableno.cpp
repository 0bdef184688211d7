#include "ui/p_tableno.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/pickers.h"
#include "ui/touchkeys.h"

Tf_tableno* f_tableno = nullptr;

namespace {
const QString kTyped = QStringLiteral("0123456789.-");
}

Tf_tableno::Tf_tableno(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, true)) {
    setObjectName(QStringLiteral("f_tableno"));
    if (!f_tableno) f_tableno = this;
    setWindowTitle(QStringLiteral("  "));

    auto addKey = [this](const QString& caption, QSize size = ui::kTouchKey) {
        QPushButton* b = ui::touchKey(caption, this, size);
        b->setObjectName(QStringLiteral("key ") + caption);
        connect(b, &QPushButton::clicked, this, [this, caption] { keyClick(caption); });
        return b;
    };

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(ui::pixelFont(Edit1->font(), 30, true));
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setMinimumHeight(60);
    Edit1->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(Edit1, 1);
    top->addWidget(addKey(QStringLiteral(".")));

    auto* keys = new QGridLayout;
    keys->setSpacing(6);
    const QStringList rows[] = {{"4", "3", "2", "1"}, {"8", "7", "6", "5"}, {"Clear", "-", "0", "9"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) keys->addWidget(addKey(rows[r][c], QSize(84, 70)), r, c);

    auto* weights = new QHBoxLayout;
    weights->setSpacing(6);
    for (const ui::WeightKey& w : ui::kWeightKeys) {
        QPushButton* b = addKey(QString::fromLatin1(w.caption), QSize(64, 56));
        b->setFont(ui::pixelFont(b->font(), 17, true));
        b->setStyleSheet(QStringLiteral("background: #e8f0e0;"));
        weights->addWidget(b);
    }

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(150, 60);
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(10);
    box->addLayout(top);
    box->addLayout(keys);
    box->addLayout(weights);
    box->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_tableno::~Tf_tableno() {
    if (f_tableno == this) f_tableno = nullptr;
}

QPushButton* Tf_tableno::key(const QString& caption) const {
    return findChild<QPushButton*>(QStringLiteral("key ") + caption);
}

void Tf_tableno::keyClick(const QString& caption) {
    Edit1->setText(ui::tablenoKey(Edit1->text(), caption));
    Edit1->setFocus();
}

void Tf_tableno::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Edit1->setText(QStringLiteral("0"));
    Edit1->setFocus();
}

// Typed digits, "." and "-" go through the keypad entry rule like the keys;
// other printable characters are not part of a number.
bool Tf_tableno::eventFilter(QObject* watched, QEvent* e) {
    // Keys add to the entry and never replace a selection, so the entry
    // shows none (focus by Tab or on showing would select it all).
    if (watched == Edit1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Edit1, [this] { Edit1->deselect(); });
    if (watched == Edit1 && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && t[0].isPrint()) {
            if (kTyped.contains(t)) keyClick(t);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
