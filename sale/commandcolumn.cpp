#include "sale/commandcolumn.h"

#include <QBoxLayout>
#include <QPushButton>

#include "ui/theme.h"

namespace touch {

CommandColumn::CommandColumn(QWidget* parent, Qt::Orientation orientation)
    : QFrame(parent), orientation_(orientation) {
    setObjectName(QStringLiteral("commands"));
    box_ =
        new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(4);
    setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #1b222b; border-radius: 6px; background: #34597e;"
                       "  color: white; }"
                       "QPushButton:pressed { background: #23405c; }"
                       "QPushButton:disabled { color: #c8ced6; background: #4d6378; }"
                       "QPushButton#RzBitBtn6 { background: #1f7a35; }"
                       "QPushButton#RzBitBtn6:pressed { background: #17692c; }"
                       "QPushButton#RzBitBtn8 { background: #a8362b; }"));
    applyScale(1.0);
}

QPushButton* CommandColumn::add(const char* name, const QString& caption, int stretch) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setFont(ui::theme::font(13, true));
    box_->addWidget(b, stretch);
    return b;
}

void CommandColumn::applyScale(double k) {
    if (orientation_ == Qt::Vertical)
        setFixedWidth(qRound(110 * k));
    else
        setFixedHeight(qRound(52 * k));
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const int pixels = orientation_ == Qt::Horizontal                  ? 18
                           : b->objectName() == QLatin1String("RzBitBtn6") ? 20
                                                                           : 13;
        b->setFont(ui::theme::font(qRound(pixels * k), true));
    }
}

}  // namespace touch
