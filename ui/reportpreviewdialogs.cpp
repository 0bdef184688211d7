// The preview's two small dialogs: the printer choice of "Print..." and the
// page setup.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report/pagesetup.h"
#include "ui/reportpreview.h"
#include "ui/windowguard.h"

namespace ui {

namespace {

// Kept apart from Qt::UserRole, where addItem stores each paper's name for paper() to read back;
// here an entry is marked as a roll by a bool.
constexpr int kRollRole = Qt::UserRole + 1;  // a paper entry that is a roll

QPushButton* dialogKey(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(80, 48);
    return b;
}

// Builds the right-aligned OK and Cancel pair of a dialog. The OK button is handed back through
// ok, so the caller's member is set, and it is the default button, so Enter accepts.
QHBoxLayout* okCancel(QDialog* d, QPushButton*& ok) {
    ok = dialogKey(QStringLiteral("OK"), "okButton", d);
    ok->setDefault(true);
    QPushButton* cancel = dialogKey(QStringLiteral("Cancel"), "cancelButton", d);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    ui::setEscapeButton(cancel);
    return buttons;
}

// The range is set before the value, so a value outside 0 to 100 mm is clamped by the spin box: a
// 120 mm margin shows as 100.0 mm.
QDoubleSpinBox* marginBox(double mm, const char* name, QWidget* parent) {
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, 100);
    b->setDecimals(1);
    b->setSuffix(QStringLiteral(" mm"));
    b->setValue(mm);
    b->setMinimumHeight(44);
    return b;
}

}  // namespace

PrinterChoice::PrinterChoice(const QStringList& printers, int current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrinterChoice"));
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Print on:"), this);
    printerList = new QListWidget(this);
    printerList->setObjectName(QStringLiteral("printerList"));
    printerList->addItems(printers);
    printerList->addItem(pdfFile());
    // The PDF entry is always added, so count is at least 1 and the clamp has a valid range. With
    // two printers, a current of 5 lands on row 2, the PDF file, and -1 lands on row 0.
    printerList->setCurrentRow(std::clamp(current, 0, printerList->count() - 1));
    for (int i = 0; i < printerList->count(); ++i) printerList->item(i)->setSizeHint(QSize(0, 44));
    layout->addWidget(prompt);
    layout->addWidget(printerList, 1);
    layout->addLayout(okCancel(this, okButton));
    resize(480, 360);
    // Activating an entry, by a double click or Enter on it, accepts at once with that entry
    // current.
    connect(printerList, &QListWidget::itemActivated, this, &QDialog::accept);
}

QString PrinterChoice::pdfFile() {
    return QStringLiteral("PDF file");
}

QString PrinterChoice::chosen() const {
    const QListWidgetItem* item = printerList->currentItem();
    return item ? item->text() : QString();
}

PageSetupDialog::PageSetupDialog(const report::PageSetup& page, QWidget* parent)
    : QDialog(parent), page_(page) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Page Setup"));
    paperBox = new QComboBox(this);
    paperBox->setObjectName(QStringLiteral("paperBox"));
    // An empty name is the page's own size. It gets a first entry of its own whose data is empty,
    // so paper() returns "" for it.
    const QString current = report::paperOf(page);
    if (current.isEmpty()) {
        // The template's own size stays on offer, as it is.
        paperBox->addItem(page.isRoll()
                              ? QStringLiteral("Own size (%1 mm roll)").arg(page.width)
                              : QStringLiteral("Own size (%1 x %2 mm)").arg(page.width).arg(page.height),
                          QString());
        paperBox->setItemData(0, page.isRoll(), kRollRole);
    }
    for (const report::PaperSize& p : report::paperSizes()) {
        paperBox->addItem(p.name, p.name);
        // A paper with no height, 0 or less, is a roll.
        paperBox->setItemData(paperBox->count() - 1, p.height <= 0, kRollRole);
    }
    // findData gives -1 when no entry holds current, and max then falls back to the first entry.
    paperBox->setCurrentIndex(std::max(0, paperBox->findData(current)));
    orientationBox = new QComboBox(this);
    orientationBox->setObjectName(QStringLiteral("orientationBox"));
    orientationBox->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientationBox->setCurrentIndex(report::isLandscape(page) ? 1 : 0);
    for (QComboBox* b : {paperBox, orientationBox}) b->setMinimumHeight(44);
    leftBox = marginBox(page.left, "leftBox", this);
    topBox = marginBox(page.top, "topBox", this);
    rightBox = marginBox(page.right, "rightBox", this);
    bottomBox = marginBox(page.bottom, "bottomBox", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Paper:"), paperBox);
    form->addRow(QStringLiteral("Orientation:"), orientationBox);
    form->addRow(QStringLiteral("Left margin:"), leftBox);
    form->addRow(QStringLiteral("Top margin:"), topBox);
    form->addRow(QStringLiteral("Right margin:"), rightBox);
    form->addRow(QStringLiteral("Bottom margin:"), bottomBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(okCancel(this, okButton));
    resize(420, 420);
    // Connected only after the current index is set and the orientation and margin boxes exist,
    // since paperChanged uses all of them. The call that follows fills the margins once for the
    // starting paper, replacing the page's own values set above.
    connect(paperBox, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    paperChanged();
}

void PageSetupDialog::paperChanged() {
    // A roll has no orientation.
    orientationBox->setEnabled(!paperBox->currentData(kRollRole).toBool());
    // A roll takes a roll's margins, a sheet a sheet's.
    const QMarginsF m = report::marginsFor(page_, paper());
    leftBox->setValue(m.left());
    topBox->setValue(m.top());
    rightBox->setValue(m.right());
    bottomBox->setValue(m.bottom());
}

QString PageSetupDialog::paper() const {
    return paperBox->currentData().toString();
}

bool PageSetupDialog::landscape() const {
    // A disabled orientation box, as for a roll, always gives portrait, whatever index it still
    // shows.
    return orientationBox->isEnabled() && orientationBox->currentIndex() == 1;
}

QMarginsF PageSetupDialog::margins() const {
    // Read from the boxes, so margins typed after a paper change are the ones returned.
    return QMarginsF(leftBox->value(), topBox->value(), rightBox->value(), bottomBox->value());
}

}  // namespace ui
