/*
 * Shows one card per DESCR value of a dataset in a wrapping icon grid; tapping a card stores its
 * text in SelectedChefName and accepts. Each showing reopens Query1 on the POS connection with the
 * SITE setting, then loads whichever dataset DataSource1 names. That is Query1 until showUsers
 * switches it to Query2, read from the local user_.db. Both datasets are closed whenever the
 * dialog is done.
 */
#include "ui/p_mychef.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "ui/pickers.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

QString SelectedChefName;
Tf_mychef* f_mychef = nullptr;

namespace {

// The cards' background picture: a soft vertical shade with a frame.
QBrush cardBackground() {
    // The picture has the same 146x64 size as each card's hint, so the brush fills a card without
    // repeating; the frame is inset by one pixel so its right and bottom edges stay inside.
    QPixmap pix(146, 64);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, ui::theme::kNote);
    g.setColorAt(1, ui::theme::kMarker);
    p.fillRect(pix.rect(), g);
    p.setPen(ui::theme::kWarm);
    p.drawRect(pix.rect().adjusted(0, 0, -1, -1));
    return QBrush(pix);
}

}  // namespace

Tf_mychef::Tf_mychef(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, true)), posmodule(module) {
    setObjectName(QStringLiteral("f_mychef"));
    if (!f_mychef) f_mychef = this;
    setWindowTitle(QStringLiteral("Chef"));

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    Query1->setSql(ui::chefQuerySql());
    Query1->setReadOnly(true);
    Query2 = new Dataset(QStringLiteral("Query2"), this);
    Query2->setSql(ui::userNamesQuerySql());
    Query2->setReadOnly(true);
    DataSource1 = Query1;

    cards = new QListWidget(this);
    cards->setObjectName(QStringLiteral("cards"));
    cards->setViewMode(QListView::IconMode);
    cards->setFlow(QListView::LeftToRight);
    cards->setWrapping(true);
    cards->setResizeMode(QListView::Adjust);
    cards->setMovement(QListView::Static);
    cards->setUniformItemSizes(true);
    // Grid cells of 152x70 around 146x64 cards leave 6 pixels between neighbours.
    cards->setGridSize(QSize(152, 70));
    cards->setSpacing(0);
    cards->setFont(ui::pixelFont(cards->font(), 18, true));
    connect(cards, &QListWidget::itemClicked, this, &Tf_mychef::cardClick);
    // itemActivated covers keyboard activation; a tap may fire both signals, which the Accepted
    // check in cardClick absorbs.
    connect(cards, &QListWidget::itemActivated, this, &Tf_mychef::cardClick);

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setMinimumSize(130, 56);
    RzBitBtn1->setFont(ui::pixelFont(RzBitBtn1->font(), 20, true));
    RzBitBtn1->setAutoDefault(false);
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(RzBitBtn1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(cards, 1);
    box->addLayout(bottom);
    resize(640, 460);
}

Tf_mychef::~Tf_mychef() {
    if (f_mychef == this) f_mychef = nullptr;
}

void Tf_mychef::showUsers() {
    Query2->close();
    Query2->setConnection(&posmodule.local(QStringLiteral("user_.db")));
    Query2->open();
    DataSource1 = Query2;
    load();
}

void Tf_mychef::load() {
    cards->clear();
    // No dataset, a closed one, or one without DESCR leaves the grid empty.
    if (!DataSource1 || !DataSource1->isActive()) return;
    const Field* descr = DataSource1->findField(QStringLiteral("DESCR"));
    if (!descr) return;
    const QBrush background = cardBackground();
    const int n = DataSource1->recordCount();
    for (int row = 0; row < n; ++row) {
        auto* card = new QListWidgetItem(DataSource1->valueAt(row, descr->index()).toString(), cards);
        card->setTextAlignment(Qt::AlignCenter);
        card->setSizeHint(QSize(146, 64));
        card->setBackground(background);
        card->setForeground(ui::theme::kInk);
    }
}

void Tf_mychef::cardClick(QListWidgetItem* card) {
    // showEvent sets Rejected, so the first card of each showing gets through; a second signal for
    // the same tap finds Accepted and stops.
    if (!card || result() == Accepted) return;
    SelectedChefName = card->text();
    accept();
}

void Tf_mychef::showEvent(QShowEvent* e) {
    try {
        Query1->close();
        Query1->setConnection(&posmodule.pos());
        Query1->setParam(QStringLiteral("site"), posmodule.setting(QStringLiteral("SITE")));
        Query1->open();
    } catch (const std::exception& ex) {
        ui::show(Outcome::failed(QStringLiteral("The chefs, waiters and drivers could not be read."), ex),
                 windowTitle());
    }
    setResult(Rejected);
    load();
    QDialog::showEvent(e);
    cards->setFocus();
}

// Both datasets are closed however the dialog ends; the next showEvent reopens Query1.
void Tf_mychef::done(int r) {
    Query1->close();
    Query2->close();
    QDialog::done(r);
}
