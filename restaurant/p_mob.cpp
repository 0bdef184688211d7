/*
 * Shows the waiting mobile orders as cards and takes them over without the table bill screen. A
 * TBUThreadTimer fires every kPollMs while the window is shown, and each tick takes over an order
 * only when the window is active, the same way a tap on the title does. Query2 feeds the card grid
 * through MobileCardModel; reload reopens it after each take-over, and stop closes it. Showing the
 * window starts the timer; closing it, done and the destructor all stop it.
 */
#include "restaurant/p_mob.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "restaurant/mobilecards.h"
#include "restaurant/mobileorders.h"
#include "restaurant/unattended.h"
#include "sale/bill.h"
#include "ui/fillscreen.h"
#include "ui/p_repmodule.h"
#include "ui/theme.h"

namespace {
constexpr int kPollMs = 20000;
}

Tf_mob::Tf_mob(Tposmodule& module, QWidget* parent)
    : QDialog(parent), Query2(QStringLiteral("Query2")), BUThreadTimer1(this), m(module) {
    setObjectName(QStringLiteral("f_mob"));
    setWindowTitle(QStringLiteral("Mobile Autu Order"));
    ui::fillScreen(*this, parent);
    setFont(ui::theme::font(14));
    auto* page = new QVBoxLayout(this);
    Label1 = new QPushButton(QStringLiteral("Auto Mobile Order"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ui::theme::font(22, true));
    Label1->setMinimumHeight(48);
    Label1->setCursor(Qt::PointingHandCursor);
    page->addWidget(Label1);
    cxGrid1 = new restaurant::CardGrid(QStringLiteral("No Mobile Order"), this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    restaurant::setUpMobileCards(Query2, m, [] { return QDateTime::currentDateTime(); });
    cxGridDBCardView2 = new restaurant::MobileCardModel(Query2, cxGrid1);
    cxGridDBCardView2->setObjectName(QStringLiteral("cxGridDBCardView2"));
    cxGrid1->setModel(cxGridDBCardView2);
    cxGrid1->setItemDelegate(new restaurant::TableCardDelegate(cxGrid1));
    page->addWidget(cxGrid1, 1);
    lastResult = new QLabel(this);
    lastResult->setObjectName(QStringLiteral("lastResult"));
    lastResult->setWordWrap(true);
    lastResult->setFont(ui::theme::font(15, true));
    page->addWidget(lastResult);
    RzBitBtn3 = new QPushButton(QStringLiteral("Exit"), this);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    RzBitBtn3->setMinimumHeight(56);
    RzBitBtn3->setFont(ui::theme::font(18, true));
    RzBitBtn3->setAutoDefault(false);
    Label1->setAutoDefault(false);
    page->addWidget(RzBitBtn3);
    connect(Label1, &QPushButton::clicked, this, &Tf_mob::Label1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &Tf_mob::RzBitBtn3Click);
    BUThreadTimer1.setDelay(kPollMs);
    BUThreadTimer1.setOnTimer([this](QObject*) { BUThreadTimer1Timer(); });
}

Tf_mob::~Tf_mob() {
    stop();
}

// Uses repmodule when it is set. Otherwise it builds one Trepmodule on first use and keeps it in
// ownReports_ for later calls.
Trepmodule& Tf_mob::reports() {
    if (repmodule) return *repmodule;
    if (!ownReports_) ownReports_ = std::make_unique<Trepmodule>(m);
    return *ownReports_;
}

// A failure to reopen is caught rather than thrown, and the card model is reloaded either way.
// Only a failure is written to lastResult; a success leaves the last take-over's message in place.
void Tf_mob::reload() {
    const Outcome o = attempt(QStringLiteral("The mobile orders could not be read."), [&] {
        Query2.close();
        Query2.open();
    });
    cxGridDBCardView2->reload();
    if (!o) lastResult->setText(o.text());
}

// The timer is turned off first, so no tick can run on the closed query. stop can run more than
// once: from closeEvent, done and the destructor.
void Tf_mob::stop() {
    BUThreadTimer1.setActive(false);
    sale::closeQuietly(Query2);
    cxGridDBCardView2->reload();
}

void Tf_mob::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    reload();
    BUThreadTimer1.setActive(true);
}

void Tf_mob::closeEvent(QCloseEvent* e) {
    stop();
    QDialog::closeEvent(e);
}

void Tf_mob::done(int r) {
    stop();
    QDialog::done(r);
}

// Messages that the take-over would have shown are collected by UnattendedDialogs only inside the
// braces. The text then holds the failure, or a success line when a bill was made, followed by
// each collected message not already in it.
void Tf_mob::Label1Click() {
    // Shown on the window, not in a message box: the poller goes on with the
    // next order while nobody watches the till.
    QStringList said;
    restaurant::TakeOver r;
    {
        restaurant::UnattendedDialogs quiet;
        r = restaurant::takeOverMobileOrder(m, reports());
        said = quiet.said;
    }
    QStringList text;
    if (!r.outcome)
        text << r.outcome.text();
    else if (!r.billId.isNull())
        text << QStringLiteral("Table %1 sent to the kitchen%2.")
                    .arg(r.tableNo, r.printed ? QStringLiteral(" and printed") : QString());
    // A collected message already contained in the text so far, such as one equal to the failure
    // text, is not added a second time.
    for (const QString& s : said)
        if (!text.join(QLatin1Char('\n')).contains(s)) text << s;
    lastResult->setText(text.join(QLatin1Char('\n')));
    reload();
}

// The timer is paused during the take-over, so a slow one cannot overlap the next tick. It is
// started again only while the window is visible, so a closed window stops polling.
void Tf_mob::BUThreadTimer1Timer() {
    BUThreadTimer1.setActive(false);
    if (isActiveWindow()) Label1Click();
    if (isVisible()) BUThreadTimer1.setActive(true);
}

void Tf_mob::RzBitBtn3Click() {
    close();
}
