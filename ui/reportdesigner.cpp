/*
 * A dialog for editing a report template's text, with a live preview of its pages. Two reports are
 * kept: report_, the one being designed, which only New, Open and save change, and preview_, which
 * shares report_'s data sources and is rendered from whatever the editor holds. Every edit sets
 * modified_ and restarts a 400 ms single-shot timer, so refreshPreview runs once typing pauses;
 * resizing restarts the timer too. save picks the target file, writes the text into report_ and
 * its file, and clears modified_. New and Close offer to save first while there are changes.
 */
#include "ui/reportdesigner.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "ui/theme.h"

namespace ui {

namespace {

// Each button gets a fixed object name so it can be looked up by name. Its minimum size is 110 by
// 48 pixels.
QPushButton* key(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(110, 48);
    return b;
}

// A page as a picture, `dotsPerMm` pixels to the millimetre, on white paper.
QImage pageImage(const report::PreparedPage& page, double dotsPerMm) {
    // The page's millimetres times dotsPerMm, truncated and at least 1 pixel, give the image size:
    // 210 mm at 2.0 gives 420 pixels. The image is filled with the theme's base colour before
    // report::paintPage draws on it.
    QImage img(std::max(1, int(page.width * dotsPerMm)), std::max(1, int(page.height * dotsPerMm)),
               QImage::Format_RGB32);
    img.fill(ui::theme::kBase);
    QPainter p(&img);
    report::paintPage(p, page, dotsPerMm);
    return img;
}

}  // namespace

ReportDesigner::ReportDesigner(report::Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("ReportDesigner"));
    resize(1024, 740);
    // preview_ takes report_'s data sources and a copy of its text, so previews show the till's
    // data without touching report_ itself.
    preview_.shareSourcesOf(report_);
    preview_.loadFromText(report_.text(), report_.templateName());

    editor = new QPlainTextEdit(this);
    editor->setObjectName(QStringLiteral("editor"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(11);
    editor->setFont(mono);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setPlainText(report_.text().isEmpty() && report_.templateName().isEmpty() ? QString()
                                                                                      : report_.text());

    pagesHost_ = new QWidget;
    pagesHost_->setObjectName(QStringLiteral("pages"));
    pagesHost_->setAutoFillBackground(true);
    QPalette pal = pagesHost_->palette();
    pal.setColor(QPalette::Window, ui::theme::kLine);
    pagesHost_->setPalette(pal);
    pagesLayout_ = new QVBoxLayout(pagesHost_);
    pagesLayout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagesLayout_->setSpacing(12);
    previewArea = new QScrollArea(this);
    previewArea->setObjectName(QStringLiteral("preview"));
    // With widgetResizable set, the host grows with the list of page pictures and the scroll area
    // scrolls over them.
    previewArea->setWidgetResizable(true);
    previewArea->setWidget(pagesHost_);

    auto* split = new QSplitter(this);
    split->addWidget(editor);
    split->addWidget(previewArea);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 440});

    problems = new QLabel(this);
    problems->setObjectName(QStringLiteral("problems"));
    problems->setWordWrap(true);
    problems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems->setMinimumHeight(40);

    btnNew = key(QStringLiteral("New"), QStringLiteral("btnNew"), this);
    btnOpen = key(QStringLiteral("Open..."), QStringLiteral("btnOpen"), this);
    btnSave = key(QStringLiteral("Save"), QStringLiteral("btnSave"), this);
    btnSaveAs = key(QStringLiteral("Save As..."), QStringLiteral("btnSaveAs"), this);
    btnClose = key(QStringLiteral("Close"), QStringLiteral("btnClose"), this);
    btnSave->setShortcut(QKeySequence::Save);
    auto* keys = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnOpen, btnSave, btnSaveAs}) keys->addWidget(b);
    keys->addStretch();
    keys->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(keys);
    layout->addWidget(split, 1);
    layout->addWidget(problems);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
    // Every change to the editor fires this handler, including setPlainText in New and Open. That
    // is why Open clears modified_ again afterwards.
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        modified_ = true;
        updateTitle();
        timer_->start();
    });
    connect(btnNew, &QPushButton::clicked, this, &ReportDesigner::btnNewClick);
    connect(btnOpen, &QPushButton::clicked, this, &ReportDesigner::btnOpenClick);
    connect(btnSave, &QPushButton::clicked, this, &ReportDesigner::btnSaveClick);
    connect(btnSaveAs, &QPushButton::clicked, this, &ReportDesigner::btnSaveAsClick);
    connect(btnClose, &QPushButton::clicked, this, &ReportDesigner::reject);

    // The constructor renders at once instead of waiting for the timer, and the window starts out
    // unmodified.
    modified_ = false;
    updateTitle();
    refreshPreview();
}

void ReportDesigner::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Page scale depends on the viewport's width, so a resize re-renders. This is done only once
    // the window is visible.
    if (isVisible()) timer_->start();
}

void ReportDesigner::updateTitle() {
    const QString name =
        report_.templateName().isEmpty() ? QStringLiteral("(new report)") : report_.templateName();
    setWindowTitle(
        QStringLiteral("Report Designer - %1%2").arg(name, modified_ ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::refreshPreview() {
    // Stopping the timer keeps a pending timeout from rendering the same text a second time.
    timer_->stop();
    preview_.setText(editor->toPlainText());
    preview_.prepareReport();
    const report::PreparedReport& r = preview_.prepared();

    // The page labels from the previous render are removed: takeAt(0) repeats until the layout is
    // empty, deleting both the label and its layout item.
    while (QLayoutItem* item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Pages fill the preview's width (at most 5 pixels to the millimetre);
    // before the window is first laid out, its planned width counts.
    const int viewport = previewArea->isVisible() ? previewArea->viewport()->width() : 420;
    // For example, a 660-pixel viewport leaves 630 pixels. A 210 mm page then gets 3.0 pixels per
    // millimetre, while an 80 mm page would get 7.9, which is capped at 5 (400 pixels wide). The
    // available width is never taken below 300.
    const double available = std::max(300, viewport - 30);
    pages_ = int(r.pages.size());
    for (const report::PreparedPage& page : r.pages) {
        const double dotsPerMm = std::min(5.0, available / std::max(page.width, 1.0));
        auto* label = new QLabel(pagesHost_);
        label->setPixmap(QPixmap::fromImage(pageImage(page, dotsPerMm)));
        pagesLayout_->addWidget(label);
    }
    // A report with no pages still gets a visible line in the preview, and pages_ stays 0.
    if (r.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("(empty report)"), pagesHost_);
        pagesLayout_->addWidget(label);
    }
    const QStringList list = preview_.problems();
    problems->setText(list.isEmpty() ? QStringLiteral("No problems.") : list.join(u'\n'));
    // The "bad" state marks the problems label only while there are problems.
    ui::theme::setState(problems, "bad", !list.isEmpty());
}

// The target is chosen in order: the given path; then the file the template came from, if it lies
// directly in the working folder; then the working folder joined with the template name's file
// part; otherwise Save As. For example, a template named "receipt.fr3" loaded from elsewhere is
// written to <working folder>/receipt.fr3. When Save As is used, the result is whether modified_
// is clear afterwards, and a cancelled dialog leaves modified_ as it was.
bool ReportDesigner::save(const QString& path) {
    const QString text = editor->toPlainText();
    // A template read from the program's folders (the shipped ones) is saved
    // as the till's own copy in its working folder, which is found first.
    QString target = path;
    const QString home = QDir(platform::workingFolder()).absolutePath();
    const QString from = report_.filePath();
    if (target.isEmpty() && !from.isEmpty() && QFileInfo(from).absolutePath() == home) target = from;
    if (target.isEmpty() && !report_.templateName().isEmpty())
        target = QDir(home).filePath(QFileInfo(report_.templateName()).fileName());
    if (target.isEmpty()) {
        btnSaveAsClick();
        return !modified_;
    }
    // report_ takes the editor's text only now. If writing the file fails, report_ holds the new
    // text but modified_ stays set.
    report_.setText(text);
    QString error;
    if (!report_.saveToFile(target, &error)) {
        dialogs().message(error, Icon::Error, windowTitle());
        return false;
    }
    modified_ = false;
    updateTitle();
    return true;
}

void ReportDesigner::btnNewClick() {
    // Answering No discards the changes. A save that fails or is cancelled stops the New.
    if (modified_ && dialogs().confirm(Icon::Question, Buttons::YesNo,
                                       QStringLiteral("Save the changes first?"), windowTitle())) {
        if (!save()) return;
    }
    report_.loadFromText(report::newTemplateText());
    editor->setPlainText(report_.text());
    // A new template exists only in memory, so it starts out modified.
    modified_ = true;
    updateTitle();
    refreshPreview();
}

void ReportDesigner::btnOpenClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open Report"), platform::workingFolder(),
                                     QStringLiteral("Reports (*.fr3);;All files (*)"));
    if (file.isEmpty()) return;
    // A file that cannot be loaded leaves the editor and report_'s text as they were.
    if (!report_.loadFromFile(file)) {
        dialogs().message(QStringLiteral("File No Exist : %1").arg(file), Icon::Warning, windowTitle());
        return;
    }
    editor->setPlainText(report_.text());
    // setPlainText has just marked the dialog modified through textChanged. A freshly opened file
    // has no changes, so the flag is cleared again.
    modified_ = false;
    updateTitle();
    refreshPreview();
}

void ReportDesigner::btnSaveClick() {
    save();
}

void ReportDesigner::btnSaveAsClick() {
    // The dialog starts at the template's own file if it has one, and otherwise at the template
    // name inside the working folder.
    const QString start = report_.filePath().isEmpty()
                              ? QDir(platform::workingFolder()).filePath(report_.templateName())
                              : report_.filePath();
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report As"), start,
                                                      QStringLiteral("Reports (*.fr3);;All files (*)"));
    if (!file.isEmpty()) save(file);
}

void ReportDesigner::reject() {
    // Both Close and Escape arrive here. A failed or cancelled save keeps the dialog open;
    // answering No closes it without saving.
    if (modified_ && dialogs().confirm(Icon::Question, Buttons::YesNo, QStringLiteral("Save the changes?"),
                                       windowTitle())) {
        if (!save()) return;
    }
    QDialog::reject();
}

}  // namespace ui
