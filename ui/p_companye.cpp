/*
 * Asks for one amount, shown both in an edit and in a large monospaced label that follows each
 * change of the text. The edit's validator only lets through text shaped like a signed number with
 * commas and one decimal point. Even so, OK refuses any text that ui::readAmount cannot turn into
 * a Money value. Every showing resets the text to 0, selected, so the first key typed replaces it.
 */
#include "ui/p_companye.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/pickers.h"
#include "ui/touchkeys.h"

// Points at the first dialog built; only that dialog's destructor clears it.
Tf_mycompany* f_mycompany = nullptr;

Tf_mycompany::Tf_mycompany(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, false)) {
    setObjectName(QStringLiteral("f_mycompany"));
    if (!f_mycompany) f_mycompany = this;
    setWindowTitle(QStringLiteral("External Company"));

    auto* amountCaption = new QLabel(QStringLiteral("Amount :"), this);
    amountCaption->setFont(ui::pixelFont(amountCaption->font(), 18, true));
    RzNumericEdit1 = new QLineEdit(this);
    RzNumericEdit1->setObjectName(QStringLiteral("RzNumericEdit1"));
    RzNumericEdit1->setFont(ui::pixelFont(RzNumericEdit1->font(), 16, true));
    RzNumericEdit1->setMinimumHeight(44);
    RzNumericEdit1->setAlignment(Qt::AlignRight);
    // Accepts an optional leading minus, digits and commas, at most one dot, then digits:
    // "-1,250.50" passes, while "1.2.3" and "12a" do not. Partial text such as "-" or an empty
    // edit also passes, which is why accept checks value().
    RzNumericEdit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), RzNumericEdit1));
    connect(RzNumericEdit1, &QLineEdit::textChanged, this, &Tf_mycompany::RzNumericEdit1Change);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMinimumHeight(170);
    Label2 = new QLabel(QStringLiteral("0"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    Label2->setFont(ui::pixelFont(courier, 96, true));
    Label2->setAlignment(Qt::AlignCenter);
    auto* panelBox = new QVBoxLayout(panel);
    panelBox->addWidget(Label2);

    pad = new ui::EntryPad(RzNumericEdit1, true, this);

    // OK takes only an amount that reads as a number.
    const ui::AnswerButtons answers = ui::answerButtons(this, {.okName = QStringLiteral("OKBtn"),
                                                               .cancelName = QStringLiteral("CancelBtn"),
                                                               .size = {140, 56},
                                                               .okAccepts = false});
    okButton = answers.ok;
    cancelButton = answers.cancel;
    // The click goes to the overridden accept, which stays open unless the amount reads as a
    // number.
    connect(okButton, &QPushButton::clicked, this, &Tf_mycompany::accept);

    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amountCaption);
    amountRow->addWidget(RzNumericEdit1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(amountRow);
    left->addWidget(panel, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(pad);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 12, 12, 12);
    box->addLayout(middle, 1);
    box->addLayout(answers.row(true));
    setFixedSize(920, 400);
}

Tf_mycompany::~Tf_mycompany() {
    if (f_mycompany == this) f_mycompany = nullptr;
}

std::optional<Money> Tf_mycompany::value() const {
    return ui::readAmount(RzNumericEdit1->text());
}

void Tf_mycompany::RzNumericEdit1Change() {
    // The label's new text is worked out by ui::companyAmountLabel from the typed text and the
    // text the label shows now.
    Label2->setText(ui::companyAmountLabel(RzNumericEdit1->text(), Label2->text()));
}

void Tf_mycompany::accept() {
    // With no readable amount, focus goes back to the edit with its text selected, so the next
    // keys replace it and the dialog stays open.
    if (!value()) {
        RzNumericEdit1->setFocus();
        RzNumericEdit1->selectAll();
        return;
    }
    QDialog::accept();
}

void Tf_mycompany::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Setting the text also fires textChanged, so the large label is updated from the reset text
    // as well.
    RzNumericEdit1->setText(QStringLiteral("0"));
    RzNumericEdit1->selectAll();
    RzNumericEdit1->setFocus();
}
