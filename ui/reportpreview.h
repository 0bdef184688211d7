#pragma once
// The preview window of a report: its pages on screen, zoom and page
// keys, and from there printing (with the printer dialog) and export to PDF.

#include <QDialog>

class QPrintPreviewWidget;
class QPrinter;
class QLabel;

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

// The preview window, modal; the user may print or export from it.
void showPreview(report::Report& report, QWidget* parent = nullptr);

}  // namespace ui
