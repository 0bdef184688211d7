/*
 * Builds a fixed 300x117 framed box with a centred, word-wrapped label and an OK button that
 * accepts; the caller puts the text into mymsg before showing.
 */
#include "ui/p_msgdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_msgdlg* f_msgdlg = nullptr;

Tf_msgdlg::Tf_msgdlg(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, true, true)) {
    setObjectName(QStringLiteral("f_msgdlg"));
    // The first instance becomes f_msgdlg; the destructor clears the pointer only if it still
    // names this one.
    if (!f_msgdlg) f_msgdlg = this;
    setFixedSize(300, 117);
    ui::theme::setLook(this, "framed");

    mymsg = new QLabel(this);
    mymsg->setObjectName(QStringLiteral("mymsg"));
    mymsg->setFont(ui::pixelFont(mymsg->font(), 13, true));
    mymsg->setAlignment(Qt::AlignCenter);
    mymsg->setWordWrap(true);

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzBitBtn1->setMinimumSize(110, 44);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 6, 8, 8);
    box->addWidget(mymsg, 1);
    box->addWidget(RzBitBtn1, 0, Qt::AlignHCenter);
}

Tf_msgdlg::~Tf_msgdlg() {
    if (f_msgdlg == this) f_msgdlg = nullptr;
}
