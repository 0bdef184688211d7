#pragma once
// The command column of a touch sale screen: big buttons from top to
// bottom, one of them (the payment) taking the free height; laid across,
// the same buttons make a command strip from left to right. The screen
// names the buttons and connects them; the column lays them out and styles
// them.

#include <QFrame>

class QPushButton;
class QBoxLayout;

namespace touch {

class CommandColumn : public QFrame {
    Q_OBJECT
public:
    explicit CommandColumn(QWidget* parent, Qt::Orientation orientation = Qt::Vertical);

    // Adds a button named `name`; `stretch` shares the column's height (the
    // strip's width).
    QPushButton* add(const char* name, const QString& caption, int stretch = 2);
    void applyScale(double k);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QBoxLayout* box_;
    Qt::Orientation orientation_;
};

}  // namespace touch
