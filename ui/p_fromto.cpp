/*
 * Builds a fixed-size dialog with two date edits, a drawn calendar picture and OK/Cancel, and
 * resets both dates to today() on every showing. today defaults to the data module's date when
 * posmodule exists, else the system date, and a caller may replace it before showing. The caller
 * reads fromdate and todate after OK.
 */
#include "ui/p_fromto.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dateformat.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_fromto* f_fromto = nullptr;

namespace {

// A calendar leaf, the dialog's picture.
QPixmap calendarPicture() {
    // The picture is a 72x72 transparent pixmap with a rounded 64x58 page at (4,8) and a 16-pixel
    // coloured header over its top. Below the header is a grid of 3 rows by 4 columns of 8x6 day
    // blocks, spaced 14 across and 11 down; the last column starts at 12 + 3 * 14 = 54.
    QPixmap pix(72, 72);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ui::theme::kLine, 2));
    p.setBrush(ui::theme::kBase);
    p.drawRoundedRect(QRectF(4, 8, 64, 58), 6, 6);
    p.setBrush(ui::theme::kStop);
    p.drawRoundedRect(QRectF(4, 8, 64, 16), 6, 6);
    p.setPen(ui::theme::kLine);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) p.fillRect(QRectF(12 + c * 14, 30 + r * 11, 8, 6), ui::theme::kLine);
    return pix;
}

}  // namespace

Tf_fromto::Tf_fromto(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, false)) {
    setObjectName(QStringLiteral("f_fromto"));
    // The first instance becomes f_fromto; the destructor clears the pointer only if it still
    // names this one.
    if (!f_fromto) f_fromto = this;
    setWindowTitle(QStringLiteral("From Date To .."));
    // posmodule is looked up at each call, so one created after this dialog is still used.
    today = [] { return posmodule ? posmodule->today() : QDate::currentDate(); };

    auto makeDate = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QString::fromLatin1(platform::kDateFormat));
        d->setCalendarPopup(true);
        d->setFont(ui::pixelFont(d->font(), 22, true));
        d->setMinimumSize(230, 52);
        return d;
    };
    fromdate = makeDate("fromdate");
    todate = makeDate("todate");

    auto* from = new QLabel(QStringLiteral("From"), this);
    auto* to = new QLabel(QStringLiteral("To"), this);
    for (QLabel* l : {from, to}) l->setFont(ui::pixelFont(l->font(), 20, true));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(calendarPicture());

    const ui::AnswerButtons answers = ui::answerButtons(this, {.takesFocus = true});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(from, 0, 1);
    grid->addWidget(fromdate, 0, 2);
    grid->addWidget(to, 1, 1);
    grid->addWidget(todate, 1, 2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(16);
    box->addLayout(grid);
    box->addLayout(answers.row(true));
    // The dialog takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_fromto::~Tf_fromto() {
    if (f_fromto == this) f_fromto = nullptr;
}

void Tf_fromto::showEvent(QShowEvent* e) {
    // Both edits are reset before the base showEvent, so the dialog opens on today rather than on
    // the range of its previous use.
    const QDate day = today();
    fromdate->setDate(day);
    todate->setDate(day);
    QDialog::showEvent(e);
    fromdate->setFocus();
}
