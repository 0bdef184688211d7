/*
 * Builds the time dialog: a time editor shown as hours, minutes and am or pm, six step keys, and
 * OK and Cancel. Each showing sets the editor from the now callback, cut to the whole minute. A
 * step key shifts the full date and time by its seconds, so stepping past midnight changes the
 * date as well. The now callback can be replaced before showing; by default it joins the data
 * module's date, or the system date when posmodule is null, with the system's time of day.
 */
#include "ui/p_time.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "ui/touchkeys.h"

Tf_time* f_time = nullptr;

Tf_time::Tf_time(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, false)) {
    setObjectName(QStringLiteral("f_time"));
    if (!f_time) f_time = this;
    setWindowTitle(QStringLiteral("Time"));
    // posmodule is checked on each call rather than at construction, so the default clock sees the
    // module whenever it exists at showing time.
    now = [] {
        const QDate day = posmodule ? posmodule->today() : QDate::currentDate();
        return QDateTime(day, QTime::currentTime());
    };

    RzDateTimeEdit1 = new QDateTimeEdit(this);
    RzDateTimeEdit1->setObjectName(QStringLiteral("RzDateTimeEdit1"));
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("hh:mm ap"));
    RzDateTimeEdit1->setFont(ui::pixelFont(RzDateTimeEdit1->font(), 34, true));
    RzDateTimeEdit1->setMinimumSize(240, 64);
    RzDateTimeEdit1->setAlignment(Qt::AlignCenter);

    auto* steps = new QGridLayout;
    steps->setSpacing(6);
    struct Step {
        const char* caption;
        int seconds;
        int row, column;
    };
    // The step in seconds is 3600 for an hour, 600 for ten minutes and 60 for a minute, negative
    // to step back; row and column place each key in the grid.
    const Step keys[] = {{"+ 1 h", 3600, 0, 0},  {"+ 10 min", 600, 0, 1},  {"+ 1 min", 60, 0, 2},
                         {"- 1 h", -3600, 1, 0}, {"- 10 min", -600, 1, 1}, {"- 1 min", -60, 1, 2}};
    for (const Step& s : keys) {
        QPushButton* b = ui::touchKey(QString::fromLatin1(s.caption), this, QSize(96, 56));
        b->setFont(ui::pixelFont(b->font(), 18, true));
        b->setObjectName(QStringLiteral("step ") + QString::fromLatin1(s.caption));
        // Each key's seconds are captured by value, so every button keeps its own step.
        connect(b, &QPushButton::clicked, this, [this, sec = s.seconds] { step(sec); });
        steps->addWidget(b, s.row, s.column);
    }

    const ui::AnswerButtons answers = ui::answerButtons(this);
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(14);
    box->addWidget(RzDateTimeEdit1);
    box->addLayout(steps);
    box->addLayout(answers.row(true));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_time::~Tf_time() {
    if (f_time == this) f_time = nullptr;
}

// Moves the time; past midnight the day moves with it.
void Tf_time::step(int seconds) {
    RzDateTimeEdit1->setDateTime(RzDateTimeEdit1->dateTime().addSecs(seconds));
}

void Tf_time::showEvent(QShowEvent* e) {
    const QDateTime t = now();
    // Seconds and milliseconds are dropped, so 14:37:52.300 becomes 14:37:00, in line with a
    // display that shows no seconds.
    RzDateTimeEdit1->setDateTime(QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())));
    QDialog::showEvent(e);
    RzDateTimeEdit1->setFocus();
}
