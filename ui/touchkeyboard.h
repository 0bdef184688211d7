#pragma once
// The on-screen touch keyboard: a QWERTY keyboard in a small window of its
// own that never takes the focus, with Shift (one letter), Caps (until
// pressed again) and AltGr (the next key's third character: accented
// letters, the euro sign). Its keys type into the control that has
// the focus; it moves next to the control the focus goes to, and hides
// itself when the focus goes to a control that takes no text (or on its
// "Hide" key).

#include <QWidget>

class QPushButton;

class TouchKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TouchKeyboard(QWidget* parent = nullptr);

    // Shows the keyboard next to the control with the focus.
    void popUp();
    bool shifted() const { return shift_; }
    // The character AltGr gives a key (the key's own when it has none).
    static QChar thirdCharacter(QChar base);

    // The key as typed into `target` (a key press and its release).
    static void sendKey(QWidget* target, int key, const QString& text);

private slots:
    void keyClicked();
    void focusChanged(QWidget* old, QWidget* now);

private:
    void placeNear(QWidget* control);
    void updateCaps();
    // What a character key types now, after Caps, Shift and AltGr.
    QString output(QChar base) const;

    bool shift_ = false;
    QPushButton* caps_ = nullptr;
    QPushButton* altGr_ = nullptr;
    QList<QPushButton*> characters_;  // the keys that type a character of their own
};
