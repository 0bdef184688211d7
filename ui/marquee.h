#pragma once
// A status-bar text that scrolls from right to left through the room it is
// given, for key help longer than the bar.

#include <QLabel>

namespace ui {

class Marquee : public QLabel {
public:
    explicit Marquee(QWidget* parent);

    // Room left free between the text and the fields beside it.
    static constexpr int kGap = 16;

    // The help takes whatever room the fields beside it leave; it never
    // pushes them off their text.
    QSize minimumSizeHint() const override { return {kGap * 4, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int offset_ = 0;
};

}  // namespace ui
