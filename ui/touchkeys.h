#pragma once
// Large keys for finger use and a small number pad that types into a line
// edit, shared by the keypads and the small entry dialogs.

#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

class QLineEdit;

namespace ui {

// The smallest key a finger hits reliably on a 1024x768 touch screen.
inline constexpr QSize kTouchKey{72, 60};

// `base` with a pixel size and weight.
QFont pixelFont(QFont base, int pixels, bool bold = false);

// The window flags of the small dialogs: a border without a caption bar
// (`caption` false) or none at all (`border` false), optionally on top.
Qt::WindowFlags dialogFlags(bool caption, bool border, bool onTop);

// A member-card picture for the card entry dialogs.
QPixmap cardPicture(const QColor& colour, const QString& mark);

// A big push button with `caption`, no focus of its own (the entry keeps it)
// and not a default button, so Enter still means OK.
QPushButton* touchKey(const QString& caption, QWidget* parent, QSize size = kTouchKey);

// Digits, "." and "-" keys with a back key and "Clear" that type into
// `target`. Selected text is replaced first; with `entryRule` each key
// follows the keypad entry rule (an entry of "0" is replaced), without it
// the caption is appended as typed (card numbers keep a leading zero).
class EntryPad : public QWidget {
    Q_OBJECT
public:
    EntryPad(QLineEdit* target, bool entryRule, QWidget* parent = nullptr, bool withSign = true);
    void press(const QString& caption);

private:
    QLineEdit* target_;
    bool entryRule_;
};

}  // namespace ui
