#pragma once
// The key states of a status bar: "CAPS" and "NUM", each lit while its lock
// is on and dimmed while it is off. Where the display server can tell (X11)
// the states are read from it, at every key and every second, so a lock set
// before the program started or in another window shows too; elsewhere
// they follow the lock keys pressed in this program.

#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

namespace ui {

struct LockStates {
    bool caps = false;
    bool num = false;
};

// The keyboard's lock states as the display server has them; none where
// it cannot tell (no X11 display, as in headless tests).
std::optional<LockStates> readLockStates();

class KeyStates : public QWidget {
    Q_OBJECT
public:
    explicit KeyStates(QWidget* parent);
    ~KeyStates() override;

    QLabel* sbCaps = nullptr;
    QLabel* sbNum = nullptr;

    LockStates states() const { return states_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void refresh();
    void display(const LockStates& s);
    LockStates states_;
    QTimer* poll_ = nullptr;
};

}  // namespace ui
