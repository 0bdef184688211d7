#pragma once
// The report designer: the template's text on the left, its pages filled
// with the till's current data on the right, redrawn a moment after every
// change, and the template's problems below. "Save" writes the text back to
// the template's file and into the report being designed.

#include <QDialog>

#include "platform/report/report.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace ui {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(report::Report& report, QWidget* parent = nullptr);

    QPlainTextEdit* editor = nullptr;
    QLabel* problems = nullptr;
    QScrollArea* previewArea = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnClose = nullptr;

    bool isModified() const { return modified_; }
    // Renders the text now (the window otherwise waits for a pause in typing).
    void refreshPreview();
    // Writes the text to `path` (the template's own file when empty). False,
    // with the reason shown, when it cannot.
    bool save(const QString& path = {});
    int previewPageCount() const { return pages_; }

public slots:
    void btnNewClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnSaveAsClick();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateTitle();

    report::Report& report_;
    report::Report preview_;
    QWidget* pagesHost_ = nullptr;
    QVBoxLayout* pagesLayout_ = nullptr;
    QTimer* timer_ = nullptr;
    bool modified_ = false;
    int pages_ = 0;
};

}  // namespace ui
