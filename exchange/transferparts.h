#pragma once
// The parts the exchange windows (till export and import, FTP exchange)
// share: finger-sized command buttons, the line naming the file at work and
// the percentage of its transfer.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "ui/touchkeys.h"

namespace exchange {

inline QPushButton* bigButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(ui::pixelFont(b->font(), 20, true));
    b->setMinimumHeight(64);
    b->setMinimumWidth(b->sizeHint().width() + 24);
    b->setAutoDefault(false);
    return b;
}

// `l_file`: the file being packed, restored or sent.
inline QLabel* fileLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("l_file"));
    l->setFont(ui::pixelFont(parent->font(), 16));
    l->setMinimumHeight(28);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// `prog`: the transfer's percentage.
inline QProgressBar* percentBar(QWidget* parent) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(QStringLiteral("prog"));
    p->setRange(0, 100);
    p->setValue(0);
    p->setMinimumHeight(30);
    return p;
}

}  // namespace exchange
