#include "ui/reportpreview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"

namespace ui {

using report::PreparedPage;
using report::PreparedReport;

namespace {

void setUpPrinter(QPrinter& printer, const PreparedReport& r) {
    printer.setFullPage(true);
    if (!r.isEmpty()) {
        const PreparedPage& p = r.pages.front();
        printer.setPageSize(
            QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    }
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintAll(QPrinter& printer, const PreparedReport& r) {
    QPainter p(&printer);
    const double dotsPerMm = printer.resolution() / 25.4;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        if (i > 0) printer.newPage();
        report::paintPage(p, r.pages[i], dotsPerMm);
    }
}

QPushButton* key(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setMinimumSize(96, 48);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

PreviewWindow::PreviewWindow(report::Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(report.templateName()));
    resize(900, 720);
    printer_ = new QPrinter(QPrinter::HighResolution);
    setUpPrinter(*printer_, report_.prepared());

    view_ = new QPrintPreviewWidget(printer_, this);
    view_->setObjectName(QStringLiteral("preview"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paintRequested);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::updatePageLabel);

    auto* bar = new QHBoxLayout;
    QPushButton* print = key(QStringLiteral("Print..."), this);
    QPushButton* pdf = key(QStringLiteral("Export PDF..."), this);
    QPushButton* first = key(QStringLiteral("|<"), this);
    QPushButton* prev = key(QStringLiteral("<"), this);
    QPushButton* next = key(QStringLiteral(">"), this);
    QPushButton* last = key(QStringLiteral(">|"), this);
    QPushButton* zoomIn = key(QStringLiteral("Zoom +"), this);
    QPushButton* zoomOut = key(QStringLiteral("Zoom -"), this);
    QPushButton* fit = key(QStringLiteral("Whole Page"), this);
    QPushButton* close = key(QStringLiteral("Close"), this);
    print->setObjectName(QStringLiteral("printButton"));
    pdf->setObjectName(QStringLiteral("exportButton"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setMinimumWidth(90);
    pageLabel_->setAlignment(Qt::AlignCenter);
    for (QWidget* w :
         {static_cast<QWidget*>(print), static_cast<QWidget*>(pdf), static_cast<QWidget*>(first),
          static_cast<QWidget*>(prev), static_cast<QWidget*>(pageLabel_), static_cast<QWidget*>(next),
          static_cast<QWidget*>(last), static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(zoomIn),
          static_cast<QWidget*>(fit)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    connect(print, &QPushButton::clicked, this, &PreviewWindow::printClick);
    connect(pdf, &QPushButton::clicked, this, &PreviewWindow::exportClick);
    connect(first, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(1);
        updatePageLabel();
    });
    connect(prev, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(std::max(1, view_->currentPage() - 1));
        updatePageLabel();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(std::min(view_->pageCount(), view_->currentPage() + 1));
        updatePageLabel();
    });
    connect(last, &QPushButton::clicked, this, [this] {
        view_->setCurrentPage(view_->pageCount());
        updatePageLabel();
    });
    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->zoomOut(); });
    connect(fit, &QPushButton::clicked, view_, &QPrintPreviewWidget::fitInView);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    view_->updatePreview();
    updatePageLabel();
}

PreviewWindow::~PreviewWindow() {
    delete view_;
    view_ = nullptr;
    delete printer_;
}

int PreviewWindow::pageCount() const {
    return view_->pageCount();
}

void PreviewWindow::paintRequested(QPrinter* printer) {
    const PreparedReport& r = report_.prepared();
    if (r.isEmpty()) return;
    paintAll(*printer, r);
}

PrinterChoice::PrinterChoice(const QStringList& printers, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrinterChoice"));
    setWindowTitle(QStringLiteral("Print"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Print on:"), this);
    printerList = new QListWidget(this);
    printerList->setObjectName(QStringLiteral("printerList"));
    printerList->addItems(printers);
    printerList->addItem(pdfFile());
    printerList->setCurrentRow(0);
    for (int i = 0; i < printerList->count(); ++i) printerList->item(i)->setSizeHint(QSize(0, 44));
    okButton = key(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    QPushButton* cancel = key(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    layout->addWidget(prompt);
    layout->addWidget(printerList, 1);
    layout->addLayout(buttons);
    resize(420, 360);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(printerList, &QListWidget::itemActivated, this, &QDialog::accept);
}

QString PrinterChoice::pdfFile() {
    return QStringLiteral("PDF file");
}

QString PrinterChoice::chosen() const {
    const QListWidgetItem* item = printerList->currentItem();
    return item ? item->text() : QString();
}

void PreviewWindow::printClick() {
    PrinterChoice choice(report::installedPrinters(), this);
    if (choice.exec() != QDialog::Accepted || choice.chosen().isEmpty()) return;
    if (choice.chosen() == PrinterChoice::pdfFile()) {
        exportClick();
        return;
    }
    const report::PrintResult r = report::printReport(report_.prepared(), choice.chosen(), 1,
                                                      QFileInfo(report_.templateName()).completeBaseName());
    if (!r.ok) ui::show(Outcome::failed(QStringLiteral("The report was not printed."), r.error));
}

void PreviewWindow::exportClick() {
    const QString suggested = QFileInfo(report_.templateName()).completeBaseName() + QStringLiteral(".pdf");
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), suggested,
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty()) return;
    QString error;
    if (!report_.exportToPdf(file, &error)) QMessageBox::warning(this, windowTitle(), error);
}

void PreviewWindow::updatePageLabel() {
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(view_->currentPage()).arg(view_->pageCount()));
}

void showPreview(report::Report& report, QWidget* parent) {
    PreviewWindow w(report, parent);
    w.exec();
}

}  // namespace ui
