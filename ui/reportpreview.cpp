#include "ui/reportpreview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/report/pagesetup.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "ui/p_repmodule.h"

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

// A key of the bars: finger-sized, and as wide as its caption needs (the
// arrows are narrower).
QPushButton* key(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(caption.size() <= 2 ? 56 : 80, 48);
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

    // The top bar acts on the report, the bottom bar moves through it.
    QPushButton* print = key(QStringLiteral("Print..."), "printButton", this);
    QPushButton* exportKey = key(QStringLiteral("Export..."), "exportButton", this);
    QPushButton* setup = key(QStringLiteral("Page Setup..."), "pageSetupButton", this);
    QPushButton* find = key(QStringLiteral("Find..."), "findButton", this);
    QPushButton* close = key(QStringLiteral("Close"), "closeButton", this);
    QPushButton* first = key(QStringLiteral("|<"), "firstButton", this);
    QPushButton* prev = key(QStringLiteral("<"), "prevButton", this);
    QPushButton* next = key(QStringLiteral(">"), "nextButton", this);
    QPushButton* last = key(QStringLiteral(">|"), "lastButton", this);
    QPushButton* zoomIn = key(QStringLiteral("Zoom +"), "zoomInButton", this);
    QPushButton* zoomOut = key(QStringLiteral("Zoom -"), "zoomOutButton", this);
    QPushButton* fit = key(QStringLiteral("Whole Page"), "fitButton", this);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setMinimumWidth(90);
    pageLabel_->setAlignment(Qt::AlignCenter);

    exportMenu = new QMenu(exportKey);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (const report::ExportFormatInfo& f : report::exportFormats()) {
        QAction* a = exportMenu->addAction(f.caption);
        a->setObjectName(QStringLiteral("export_") + f.suffix);
        const report::ExportFormat format = f.format;
        connect(a, &QAction::triggered, this, [this, format] { exportAs(format); });
    }
    exportKey->setMenu(exportMenu);

    auto* top = new QHBoxLayout;
    for (QWidget* w : {print, exportKey, setup, find}) top->addWidget(w);
    top->addStretch();
    top->addWidget(close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QWidget* w :
         {static_cast<QWidget*>(first), static_cast<QWidget*>(prev), static_cast<QWidget*>(pageLabel_),
          static_cast<QWidget*>(next), static_cast<QWidget*>(last)})
        bottom->addWidget(w);
    bottom->addSpacing(24);
    for (QWidget* w : {zoomOut, zoomIn, fit}) bottom->addWidget(w);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addLayout(bottom);

    connect(print, &QPushButton::clicked, this, &PreviewWindow::printClick);
    connect(setup, &QPushButton::clicked, this, &PreviewWindow::pageSetupClick);
    connect(find, &QPushButton::clicked, this, &PreviewWindow::findClick);
    connect(first, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(prev, &QPushButton::clicked, this, [this] { showPage(view_->currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(view_->currentPage() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(view_->pageCount()); });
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

int PreviewWindow::currentPage() const {
    return view_->currentPage();
}

void PreviewWindow::showPage(int page) {
    view_->setCurrentPage(std::clamp(page, 1, std::max(1, view_->pageCount())));
    updatePageLabel();
}

void PreviewWindow::paintRequested(QPrinter* printer) {
    const PreparedReport& r = report_.prepared();
    if (r.isEmpty()) return;
    QPainter p(printer);
    const double dotsPerMm = printer->resolution() / 25.4;
    for (int i = 0; i < int(r.pages.size()); ++i) {
        if (i > 0) printer->newPage();
        report::paintPage(p, r.pages[size_t(i)], dotsPerMm);
        if (found_.page == i) {
            // The text found, marked over the page in the theme's highlight.
            QColor mark = palette().color(QPalette::Highlight);
            mark.setAlpha(90);
            const QRectF& f = found_.rect;
            p.fillRect(
                QRectF(f.x() * dotsPerMm, f.y() * dotsPerMm, f.width() * dotsPerMm, f.height() * dotsPerMm),
                mark);
        }
    }
}

void PreviewWindow::printClick() {
    QStringList settings;
    if (repmodule) settings = repmodule->settingsPrinters();
    const report::PrinterChoices printers =
        report::printerChoices(report::installedPrinters(), settings, report_.printerName(),
                               report::systemPrinterName(QStringLiteral("Default")));
    PrinterChoice choice(printers.names, std::max(printers.current, 0), this);
    if (choice.exec() != QDialog::Accepted || choice.chosen().isEmpty()) return;
    if (choice.chosen() == PrinterChoice::pdfFile()) {
        exportAs(report::ExportFormat::Pdf);
        return;
    }
    const report::PrintResult r = report::printReport(report_.prepared(), choice.chosen(), 1,
                                                      QFileInfo(report_.templateName()).completeBaseName());
    if (!r.ok) ui::show(Outcome::failed(QStringLiteral("The report was not printed."), r.error));
}

void PreviewWindow::exportAs(report::ExportFormat format) {
    const report::ExportFormatInfo& info = report::exportFormatInfo(format);
    const QString name = QFileInfo(report_.templateName()).completeBaseName();
    QFileDialog dialog(this, QStringLiteral("Export - %1").arg(info.caption),
                       (name.isEmpty() ? QStringLiteral("report") : name) + u'.' + info.suffix, info.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(info.suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const report::ExportResult r =
        report::exportReport(report_.prepared(), format, dialog.selectedFiles().first(), name);
    if (!r.ok) ui::show(Outcome::failed(QStringLiteral("The report was not exported."), r.error));
}

void PreviewWindow::findClick() {
    const std::optional<QString> text =
        ui::dialogs().input(QStringLiteral("Find"), QStringLiteral("Text to find:"), findText_);
    if (!text || text->isEmpty()) return;
    // The same text again goes on to its next place, round to the first.
    if (*text != findText_ || hits_.empty()) {
        findText_ = *text;
        hits_ = report::findText(report_.prepared(), findText_);
        hitIndex_ = -1;
    }
    if (hits_.empty()) {
        found_ = report::TextHit{-1, {}};
        view_->updatePreview();
        ui::dialogs().message(QStringLiteral("\"%1\" was not found.").arg(findText_));
        return;
    }
    hitIndex_ = (hitIndex_ + 1) % int(hits_.size());
    found_ = hits_[size_t(hitIndex_)];
    view_->updatePreview();
    showPage(found_.page + 1);
}

void PreviewWindow::pageSetupClick() {
    PageSetupDialog dialog(report_.pageSetup(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<report::PageSetup> page =
        report::choosePage(report_.pageSetup(), dialog.paper(), dialog.landscape(), dialog.margins());
    if (!page) {
        ui::dialogs().message(QStringLiteral("The margins leave no room to print on."), Icon::Warning);
        return;
    }
    report_.setPageSetup(*page);
    relayout();
}

void PreviewWindow::relayout() {
    hits_.clear();
    hitIndex_ = -1;
    found_ = report::TextHit{-1, {}};
    setUpPrinter(*printer_, report_.prepared());
    view_->updatePreview();
    showPage(1);
}

void PreviewWindow::updatePageLabel() {
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(view_->currentPage()).arg(view_->pageCount()));
}

void showPreview(report::Report& report, QWidget* parent) {
    PreviewWindow w(report, parent);
    w.exec();
}

}  // namespace ui
