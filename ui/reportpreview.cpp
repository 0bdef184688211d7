/*
 * A print-preview dialog for a report that is already prepared, with printing, export, page setup,
 * text search and page navigation. QPrintPreviewWidget draws through paintRequested, which paints
 * report_.prepared() page by page on its printer and marks the current search hit. Whenever the
 * hit or the page setup changes, updatePreview is called so the widget asks to be painted again.
 * Page setup replaces the report's setup, and relayout then resets the search and the printer's
 * paper. Print goes through a printer choice, where the PDF choice turns into an export. Export
 * asks for a file and confirms replacing each file it would write. showPreview runs the window
 * modally.
 */
#include "ui/reportpreview.h"

#include <QDialogButtonBox>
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
#include "ui/windowguard.h"

namespace ui {

using report::PreparedPage;
using report::PreparedReport;

namespace {

void setUpPrinter(QPrinter& printer, const PreparedReport& r) {
    // The paper takes the first page's exact size in millimetres, with no margins, so page
    // coordinates land on the paper one to one. An empty report keeps the printer's default size,
    // but its margins are still zero.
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
    // Captions of at most two characters, the arrows, get a minimum width of 56 pixels and all
    // others 80. With TabFocus, a button takes focus through Tab only, never by a click.
    b->setMinimumSize(caption.size() <= 2 ? 56 : 80, 48);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Escape leaves a window through its marked cancel command: the file
// dialog's is its own Cancel.
void cancelOnEscape(QFileDialog& dialog) {
    // When no button box or no Cancel button is found, nothing is marked.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) ui::setEscapeButton(cancel);
}

// Asks before an export replaces files that are there, as a save dialog
// asks for its one file: true when none is there or the user agrees.
bool replaceAllowed(const QStringList& files) {
    // Only the file names of files that already exist are listed, at most ten. For example, 13
    // existing files show ten names and then "and 3 more". A single existing file gets the
    // singular question.
    QStringList there;
    for (const QString& f : files)
        if (QFileInfo::exists(f)) there << QFileInfo(f).fileName();
    if (there.isEmpty()) return true;
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.caption = QStringLiteral("Export");
    q.icon = Icon::Warning;
    q.choices = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    constexpr int kListed = 10;
    if (there.size() == 1) {
        q.text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(there.first());
    } else {
        QStringList listed = there.mid(0, kListed);
        if (there.size() > kListed) listed << QStringLiteral("and %1 more").arg(there.size() - kListed);
        q.text = QStringLiteral("These files already exist:\n%1\nDo you want to replace them?")
                     .arg(listed.join(u'\n'));
    }
    return ui::dialogs().ask(q).accepted;
}

// Where an export went, file by file.
QString exportedText(const QStringList& files) {
    // One file is named on its own; several files are counted and then listed one per line.
    if (files.size() == 1) return QStringLiteral("The report was exported to %1").arg(files.first());
    return QStringLiteral("The report was exported to %1 files:\n%2")
        .arg(files.size())
        .arg(files.join(u'\n'));
}

}  // namespace

PreviewWindow::PreviewWindow(report::Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(report.templateName()));
    resize(900, 720);
    // The printer is created on the heap and set to the report's paper before the view is built on
    // it. The destructor deletes it.
    printer_ = new QPrinter(QPrinter::HighResolution);
    setUpPrinter(*printer_, report_.prepared());

    view_ = new QPrintPreviewWidget(printer_, this);
    view_->setObjectName(QStringLiteral("preview"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paintRequested);
    // The page label follows every re-render of the preview.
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
    // Said when the content was shrunk to the paper's width.
    fitLabel_ = new QLabel(this);
    fitLabel_->setObjectName(QStringLiteral("fitLabel"));

    exportMenu = new QMenu(exportKey);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    // There is one menu action per export format. Each action captures its format by value, so it
    // exports in that format whenever it is triggered.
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
    top->addWidget(fitLabel_);
    top->addSpacing(12);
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
    // Previous and next step from the view's current page. showPage clamps the result, so "<" on
    // page 1 stays on page 1.
    connect(prev, &QPushButton::clicked, this, [this] { showPage(view_->currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(view_->currentPage() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(view_->pageCount()); });
    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->zoomOut(); });
    connect(fit, &QPushButton::clicked, this, &PreviewWindow::wholePage);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ui::setEscapeButton(close);
    // The first render is requested explicitly so the page and fit labels can read the page count
    // at once.
    view_->updatePreview();
    updatePageLabel();
    updateFitLabel();
}

PreviewWindow::~PreviewWindow() {
    // The view was handed printer_ and is destroyed first, so it never outlives the printer it
    // draws on.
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

double PreviewWindow::zoomFactor() const {
    return view_->zoomFactor();
}

void PreviewWindow::wholePage() {
    // The preview widget leaves a page that already shows whole (after
    // zooming out) as small as it is: zoomed in past the view first, the
    // page is then fitted to it.
    const PreparedReport& r = report_.prepared();
    if (!r.isEmpty()) {
        const PreparedPage& page = r.pages.front();
        // The zoom that fits each side is the window's pixels divided by the page's pixels at
        // 100%. For example, at 96 dpi a 210 by 297 mm page is about 794 by 1123 pixels, so in a
        // 900 by 720 window wide is about 1.13 and high about 0.64. The zoom is first set to twice
        // the largest of these and the current zoom, and fitInView then brings it down.
        const double wide = width() / std::max(page.width / 25.4 * logicalDpiX(), 1.0);
        const double high = height() / std::max(page.height / 25.4 * logicalDpiY(), 1.0);
        view_->setZoomFactor(2 * std::max({wide, high, view_->zoomFactor()}));
    }
    view_->fitInView();
}

void PreviewWindow::showPage(int page) {
    // The page is clamped to the range 1 to pageCount, and to 1 when there are no pages. For
    // example, 0 becomes 1, and pageCount+1 becomes pageCount.
    view_->setCurrentPage(std::clamp(page, 1, std::max(1, view_->pageCount())));
    updatePageLabel();
}

void PreviewWindow::paintRequested(QPrinter* printer) {
    const PreparedReport& r = report_.prepared();
    if (r.isEmpty()) return;
    QPainter p(printer);
    // Report pages are in millimetres, so the printer's dots per inch are divided by 25.4. For
    // example, 1200 dpi gives about 47.2 dots per millimetre.
    const double dotsPerMm = printer->resolution() / 25.4;
    for (int i = 0; i < int(r.pages.size()); ++i) {
        if (i > 0) printer->newPage();
        report::paintPage(p, r.pages[size_t(i)], dotsPerMm);
        // found_.page counts from 0 and found_.rect is in millimetres. The mark is scaled by the
        // same factor as the page and drawn only on the hit's page.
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
    // The printer list combines the installed printers, the data module's configured printers when
    // repmodule is set, the report's own printer, and the system default.
    if (repmodule) settings = repmodule->settingsPrinters();
    const report::PrinterChoices printers =
        report::printerChoices(report::installedPrinters(), settings, report_.printerName(),
                               report::systemPrinterName(QStringLiteral("Default")));
    // When printerChoices finds no current printer, the first entry is preselected.
    PrinterChoice choice(printers.names, std::max(printers.current, 0), this);
    if (choice.exec() != QDialog::Accepted || choice.chosen().isEmpty()) return;
    if (choice.chosen() == PrinterChoice::pdfFile()) {
        exportAs(report::ExportFormat::Pdf);
        return;
    }
    const report::PrintResult r =
        report::printReport(report_.prepared(), choice.chosen(), 1, report_.documentName());
    if (!r.ok) ui::show(Outcome::failed(QStringLiteral("The report was not printed."), r.error));
}

void PreviewWindow::exportAs(report::ExportFormat format) {
    const report::ExportFormatInfo& info = report::exportFormatInfo(format);
    // Pictures of the pages are of the paper set up; cells are the report's
    // own, as its template lays them out.
    const PreparedReport prepared =
        report::exportsCells(format) ? report_.preparedOnDesign() : report_.prepared();
    QString file = report_.documentName() + u'.' + info.suffix;
    // The dialog again while the user will not replace what is there.
    for (;;) {
        QFileDialog dialog(this, QStringLiteral("Export - %1").arg(info.caption), file, info.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(info.suffix);
        // Every file the export writes is asked about below, not only the
        // one named here (pictures go to name-1.png, name-2.png ...).
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        cancelOnEscape(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        file = dialog.selectedFiles().first();
        // report::exportFiles lists every file the export would write. Declining to replace them
        // reopens the dialog at the last chosen name, and cancelling the dialog ends the export
        // without writing anything.
        if (replaceAllowed(report::exportFiles(prepared, format, file))) break;
    }
    // On success, r.files lists the files written, which the message below names.
    const report::ExportResult r = report::exportReport(prepared, format, file, report_.documentName());
    if (!r.ok) {
        ui::show(Outcome::failed(QStringLiteral("The report was not exported."), r.error));
        return;
    }
    ui::dialogs().message(exportedText(r.files), Icon::Information, QStringLiteral("Export"));
}

void PreviewWindow::findClick() {
    // The prompt is prefilled with the last search text. Cancelling or entering nothing does
    // nothing.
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
        // With no hits, page -1 clears the mark, and the preview is redrawn without it.
        found_ = report::TextHit{-1, {}};
        view_->updatePreview();
        ui::dialogs().message(QStringLiteral("\"%1\" was not found.").arg(findText_));
        return;
    }
    hitIndex_ = (hitIndex_ + 1) % int(hits_.size());
    found_ = hits_[size_t(hitIndex_)];
    view_->updatePreview();
    // Hit pages count from 0 and the view's pages from 1, so one is added.
    showPage(found_.page + 1);
}

void PreviewWindow::pageSetupClick() {
    PageSetupDialog dialog(report_.pageSetup(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // choosePage returns nothing when the margins leave no printable area. The page setup then
    // stays as it was.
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
    // The old hits refer to the previous layout, so the search starts over. The printer is set to
    // the new first page's paper before the preview is redrawn.
    hits_.clear();
    hitIndex_ = -1;
    found_ = report::TextHit{-1, {}};
    setUpPrinter(*printer_, report_.prepared());
    view_->updatePreview();
    showPage(1);
    updateFitLabel();
}

void PreviewWindow::updateFitLabel() {
    const double scale = report_.prepared().scale;
    // A scale below 1 is shown as a whole percentage, rounded down and never below 1. For example,
    // 0.876 shows "87 %", and 0.004 shows "1 %". A scale of 1 or more clears the label.
    fitLabel_->setText(
        scale < 1
            ? QStringLiteral("Shrunk to fit the paper: %1 %").arg(std::max(1, int(std::floor(scale * 100))))
            : QString());
}

void PreviewWindow::updatePageLabel() {
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(view_->currentPage()).arg(view_->pageCount()));
}

void showPreview(report::Report& report, QWidget* parent) {
    // The window is modal and lives on the stack, so it is destroyed as soon as exec returns.
    PreviewWindow w(report, parent);
    w.exec();
}

}  // namespace ui
