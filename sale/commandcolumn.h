#pragma once
// The command column of a touch sale screen: big buttons from top to
// bottom, one of them (the payment) taking the free height. The screen
// names the buttons and connects them; the column lays them out and styles
// them.

#include <QFrame>

class QPushButton;
class QVBoxLayout;

namespace touch {

class CommandColumn : public QFrame {
    Q_OBJECT
public:
    explicit CommandColumn(QWidget* parent);

    // Adds a button named `name`; `stretch` shares the column's height.
    QPushButton* add(const char* name, const QString& caption, int stretch = 2);
    void applyScale(double k);

private:
    QVBoxLayout* box_;
};

}  // namespace touch
