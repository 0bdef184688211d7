#pragma once
// The preview window of a report: its pages on screen, zoom, page keys,
// finding text, page setup, printing on the till's printers and export
// (PDF, HTML, Excel workbook, CSV, plain text, pictures).

#include <QDialog>
#include <vector>

#include "platform/report/export.h"
#include "platform/report/template.h"
#include "platform/report/textgrid.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace report {
class Report;
}

namespace ui {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(report::Report& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;
    int pageCount() const;
    int currentPage() const;  // from 1
    double zoomFactor() const;
    // The text found last, shown highlighted; none when its page is -1.
    const report::TextHit& foundText() const { return found_; }

    QMenu* exportMenu = nullptr;

private slots:
    void paintRequested(QPrinter* printer);
    void printClick();
    void exportAs(report::ExportFormat format);
    void findClick();
    void pageSetupClick();
    void updatePageLabel();
    void wholePage();

private:
    void showPage(int page);
    void relayout();
    void updateFitLabel();

    report::Report& report_;
    QPrinter* printer_ = nullptr;
    QPrintPreviewWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* fitLabel_ = nullptr;
    QString findText_;
    std::vector<report::TextHit> hits_;
    int hitIndex_ = -1;
    report::TextHit found_{-1, {}};
};

// "Print...": the till's printers (the CUPS queues and the settings' folder
// printers), the report's own chosen, and, last, a PDF file.
class PrinterChoice : public QDialog {
    Q_OBJECT
public:
    explicit PrinterChoice(const QStringList& printers, int current = 0, QWidget* parent = nullptr);
    // The entry that stands for a PDF file.
    static QString pdfFile();
    // The chosen entry: a printer's name or pdfFile().
    QString chosen() const;

    QListWidget* printerList = nullptr;
    QPushButton* okButton = nullptr;
};

// "Page Setup...": paper, orientation and margins of the previewed report.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const report::PageSetup& page, QWidget* parent = nullptr);
    QString paper() const;  // a name of report::paperSizes(), "" for the page's own size
    bool landscape() const;
    QMarginsF margins() const;

    QComboBox* paperBox = nullptr;
    QComboBox* orientationBox = nullptr;
    QDoubleSpinBox *leftBox = nullptr, *topBox = nullptr, *rightBox = nullptr, *bottomBox = nullptr;
    QPushButton* okButton = nullptr;

private:
    void paperChanged();

    report::PageSetup page_;  // the page being set up
};

// The preview window, modal; the user may print or export from it.
void showPreview(report::Report& report, QWidget* parent = nullptr);

}  // namespace ui
