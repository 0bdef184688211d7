#pragma once
// The incoming-call window "Ringing", shown on F9, from the tables board or
// when a call arrives: the last caller's number, and "New Delivery", which
// takes the call as a delivery order on the tables board.
//
// It is shown modeless over whatever window is open. A modal window blocks
// every window that is not its own, so while one is open "Ringing" stands
// as that window's: its buttons and Escape work, and it takes the keyboard
// whenever it comes up; Escape closes it wherever the keyboard is. When
// that window goes, "Ringing" is its owner's (the main window's) again, and
// still up if it was.

#include <QDialog>
#include <QPointer>

#include "ui/figurelabel.h"

class QPushButton;

class Tf_mytel : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mytel(QWidget* parent = nullptr);
    ~Tf_mytel() override;

    ui::FigureLabel* DBText1 = nullptr;  // the last caller's number
    QPushButton* RzBitBtn1 = nullptr;

    // Shows the last caller's number again.
    void refreshNumber();

    // Stands over `window` (a modal window) until that window hides; never
    // over a window of its own (one opened while it had the keyboard).
    void stayOver(QWidget* window);
    // The owner's window again.
    void giveBack();

    void setVisible(bool visible) override;

public slots:
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Whether `window` is this window or one of its descendants, across
    // window boundaries.
    bool owns(const QWidget* window) const;
    // Whether no modal window blocks it.
    bool answers() const;

    QPointer<QWidget> owner_;     // the window it was made for
    QPointer<QWidget> borrowed_;  // the modal window it stands over, if any
    bool moving_ = false;         // between parents: no focus changes
};

// The one incoming-call window, while it exists.
extern Tf_mytel* f_mytel;
