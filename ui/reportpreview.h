#pragma once
// The preview window of a report: its pages on screen, zoom and page
// keys, and from there printing on the till's printers and export to PDF.

#include <QDialog>

class QPrintPreviewWidget;
class QPrinter;
class QLabel;
class QListWidget;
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

private slots:
    void paintRequested(QPrinter* printer);
    void printClick();
    void exportClick();
    void updatePageLabel();

private:
    report::Report& report_;
    QPrinter* printer_ = nullptr;
    QPrintPreviewWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
};

// "Print...": the till's printers (the CUPS queues) and, last, a PDF file.
class PrinterChoice : public QDialog {
    Q_OBJECT
public:
    explicit PrinterChoice(const QStringList& printers, QWidget* parent = nullptr);
    // The entry that stands for a PDF file.
    static QString pdfFile();
    // The chosen entry: a printer's name or pdfFile().
    QString chosen() const;

    QListWidget* printerList = nullptr;
    QPushButton* okButton = nullptr;
};

// The preview window, modal; the user may print or export from it.
void showPreview(report::Report& report, QWidget* parent = nullptr);

}  // namespace ui
