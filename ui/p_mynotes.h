#pragma once
// The item-note editor: the note of the current bill line, built from
// tapped phrases or typed, written only by "Ok".

#include <QDialog>

#include "ui/layoutstore.h"

class Dataset;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class Tposmodule;

class Tf_mynotes : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mynotes(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_mynotes() override;

    Dataset* Query1 = nullptr;          // the note phrases
    QPlainTextEdit* DBMemo1 = nullptr;  // the note of the current line
    QListWidget* grid = nullptr;        // one panel per phrase
    QPushButton* ClearBtn = nullptr;    // "Clear"
    QPushButton* FindBtn = nullptr;     // "Find"
    QPushButton* FirstBtn = nullptr;    // first phrase
    QPushButton* LastBtn = nullptr;     // last phrase
    QPushButton* RzBitBtn1 = nullptr;   // Ok
    QPushButton* RzBitBtn2 = nullptr;   // Cancel
    ui::LayoutStore layout{QStringLiteral("MYNOTES")};  // keeps no view of its own

public slots:
    void addPhrase(const QString& phrase);
    void phraseClick(QListWidgetItem* panel);
    void ClearClick();
    void FindClick();
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showNote();
    void loadPhrases();
    Tposmodule& posmodule;
    bool showing_ = false;  // the memo is being filled from the note
};

extern Tf_mynotes* f_mynotes;
