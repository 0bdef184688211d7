/*
 * Builds a strip with one tappable panel per row of the bills dataset, then two navigator keys
 * that emit cardEndTapped. The panels sit in a scroll area with no scrollbars. refresh() grows or
 * trims the panel list to the record count, rewrites each caption and scrolls the current bill
 * into view. applyScale() stores the factor that sizes every widget and then calls refresh(), so
 * the constructor's closing applyScale(1.0) already fills the strip and needs bills_ to be usable.
 */
#include "sale/billstrip.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

#include "data/dataset.h"
#include "ui/theme.h"

namespace touch {

namespace {
// Makes a navigator key that never takes keyboard focus and is not an auto-default button.
QPushButton* key(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

BillStrip::BillStrip(Dataset* bills, QWidget* parent) : QWidget(parent), bills_(bills) {
    setObjectName(QStringLiteral("billStripPanel"));
    ui::theme::setLook(this, "billStrip");
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    grid_ = new QScrollArea(this);
    grid_->setObjectName(QStringLiteral("DBCtrlGrid1"));
    grid_->setWidgetResizable(true);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("billStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The trailing stretch keeps the panels packed to the left; refresh() inserts each new panel
    // just before it.
    row->addStretch(1);
    grid_->setWidget(strip);
    top->addWidget(grid_, 1);

    navigator_ = new QWidget(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator2"));
    ui::theme::setLook(navigator_, "navigator");
    auto* nav = new QHBoxLayout(navigator_);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);
    for (const bool last : {false, true}) {
        QPushButton* b =
            key(last ? "DBNavigator2Last" : "DBNavigator2First",
                last ? QStringLiteral("\u25B6\u25B6") : QStringLiteral("\u25C0\u25C0"), navigator_);
        // Each key captures its own flag: the first key emits false and the second emits true.
        connect(b, &QPushButton::clicked, this, [this, last] { emit cardEndTapped(last); });
        nav->addWidget(b);
    }
    top->addWidget(navigator_);
    applyScale(1.0);
}

void BillStrip::applyScale(double k) {
    scale_ = k;
    // Every size is a base size times k. For example, k = 1.5 gives a 72 px strip, 84×72 keys and
    // 396×66 panels.
    grid_->setFixedHeight(qRound(48 * k));
    for (QPushButton* b : navigator_->findChildren<QPushButton*>()) {
        b->setFixedSize(qRound(56 * k), qRound(48 * k));
        b->setFont(ui::theme::font(qRound(14 * k), true));
    }
    for (QPushButton* b : panels_) b->setFixedSize(qRound(264 * k), qRound(44 * k));
    refresh();
}

void BillStrip::refresh() {
    auto* row = qobject_cast<QHBoxLayout*>(grid_->widget()->layout());
    // An inactive dataset counts as zero bills, which removes every panel.
    const int n = bills_->isActive() ? bills_->recordCount() : 0;
    while (panels_.size() < n) {
        auto* b = new QPushButton(grid_->widget());
        b->setObjectName(QStringLiteral("bill%1").arg(panels_.size()));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedSize(qRound(264 * scale_), qRound(44 * scale_));
        const int index = int(panels_.size());
        // The index is fixed when the panel is made. Because panels are only added or removed at
        // the end, a panel's index always equals its row.
        connect(b, &QPushButton::clicked, this, [this, index] { emit billTapped(index); });
        row->insertWidget(row->count() - 1, b);
        panels_ << b;
    }
    while (panels_.size() > n) delete panels_.takeLast();
    // When any of the four fields is missing, the panels keep their earlier captions.
    if (n == 0) return;
    const Field* autono = bills_->findField(QStringLiteral("AUTONO"));
    const Field* name = bills_->findField(QStringLiteral("NAME"));
    const Field* table = bills_->findField(QStringLiteral("TABLENO"));
    const Field* total = bills_->findField(QStringLiteral("TOTAL"));
    if (!autono || !name || !table || !total) return;
    // recNo() counts from 1 and panel indexes count from 0, so recNo 3 marks panel 2.
    const int current = bills_->recNo() - 1;
    for (int i = 0; i < n; ++i) {
        QString who = bills_->valueAt(i, name->index()).toString();
        if (who.isEmpty()) who = bills_->valueAt(i, table->index()).toString();
        const QString figure =
            bills_->valueAt(i, total->index()).toMoney().format(QStringLiteral("#,0.00;-#,0.00"));
        QPushButton* b = panels_[i];
        b->setText(
            QStringLiteral("#%1  %2\n%3").arg(bills_->valueAt(i, autono->index()).toString(), who, figure));
        // The total is never cut: the caption's font gives way.
        int pixels = qRound(13 * scale_);
        // The loop tries sizes from 13×scale down to 9 px and stops at the first size where the
        // total fits the width less 12 px. If no size fits, it ends at 8 px. At scale 1 a 264 px
        // panel gives the total 252 px.
        for (; pixels > 8; --pixels) {
            const QFontMetrics fm(ui::theme::font(pixels, true));
            if (fm.horizontalAdvance(figure) <= b->width() - 12) break;
        }
        // The font is replaced only when the pixel size changes.
        if (b->font().pixelSize() != pixels) b->setFont(ui::theme::font(pixels, true));
        // Restyled only when the panel becomes or stops being the current
        // one: a new style sheet costs a polish of the button.
        ui::theme::setState(b, "current", i == current);
    }
    // The margins of 4 px across and 0 down keep the current panel fully in view even though the
    // scrollbars are hidden.
    if (current >= 0 && current < n) grid_->ensureWidgetVisible(panels_[current], 4, 0);
}

}  // namespace touch
