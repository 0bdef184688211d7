#pragma once
// Large keys for finger use and a small number pad that types into a line
// edit, shared by the keypads and the small entry dialogs.

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLineEdit;

namespace ui {

// The smallest key a finger hits reliably on a 1024x768 touch screen.
inline constexpr QSize kTouchKey{72, 60};

// `base` with a pixel size and weight.
QFont pixelFont(QFont base, int pixels, bool bold = false);

// The window flags of the small dialogs: a border without a caption bar
// (`caption` false) or none at all (`border` false), optionally on top.
Qt::WindowFlags dialogFlags(bool caption, bool border, bool onTop);

// The picture of a clearing key: a red back key with a white cross, drawn at
// `size` pixels.
QIcon clearKeyIcon(QSize size);

// A member-card picture for the card entry dialogs.
QPixmap cardPicture(const QColor& colour, const QString& mark);

// A big push button with `caption`, no focus of its own (the entry keeps it)
// and not a default button, so Enter still means OK.
QPushButton* touchKey(const QString& caption, QWidget* parent, QSize size = kTouchKey);

// How a dialog's OK and Cancel buttons are made: the OK caption and the two
// objectNames the window gives them, their size and caption size.
struct AnswerSpec {
    QString ok = QStringLiteral("OK");
    QString okName = QStringLiteral("RzBitBtn1");
    QString cancelName = QStringLiteral("RzBitBtn2");
    QSize size{130, 56};
    int pixels = 20;          // bold caption
    bool takesFocus = false;  // false: the window's entry keeps the focus
    bool okAccepts = true;    // false: the window connects OK to its own check
};

// A dialog's OK and Cancel ("Cancel"). OK is the default button, so Enter
// means OK; Cancel is never the default and rejects the dialog.
struct AnswerButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // OK and Cancel side by side, pushed to the right edge with `right`.
    QHBoxLayout* row(bool right) const;
};
AnswerButtons answerButtons(QDialog* dialog, const AnswerSpec& spec = {});

// A key of a keypad dialog: a touch key named "key <caption>" that gives
// its caption to `press`.
QPushButton* captionKey(const QString& caption, QWidget* parent, QSize size,
                        const std::function<void(const QString&)>& press);
// The key made by captionKey() with `caption`, or null.
QPushButton* findCaptionKey(const QWidget* parent, const QString& caption);

// Makes typing into a keypad dialog's entry work like its keys: a typed
// character found in `typed` goes to `press` (upper-cased first with
// `upperCase`), other printable characters are ignored. Keys add to the
// entry and never replace a selection, so the entry shows none.
void typeThroughKeys(QLineEdit* entry, const QString& typed, bool upperCase,
                     const std::function<void(const QString&)>& press);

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

// The number entry of the card dialogs: typed digits show as "*", a second
// edit stays hidden and unused, and a digit pad without sign types into the
// number as it is (a leading zero stays).
struct CardEntry {
    QLineEdit* number = nullptr;  // RzButtonEdit1
    QLineEdit* hidden = nullptr;  // Edit1
    EntryPad* pad = nullptr;
};
CardEntry cardEntry(QWidget* parent);
// The card dialogs' layout: the two pictures at the ends of the top row, the
// number, the pad and the answers; the dialog keeps its size.
void layOutCardDialog(QDialog* dialog, QWidget* leftPicture, QWidget* rightPicture, const CardEntry& entry,
                      const AnswerButtons& answers);

}  // namespace ui
