#pragma once
// A label for an amount: its font shrinks until the whole figure fits the
// label's width, so a figure is never cut (down to a smallest size, where
// the label asks the layout for more room instead).

#include <QLabel>

namespace ui {

class FigureLabel : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(QWidget* parent = nullptr);
    // The figure; refits the font. (QLabel::setText is not virtual: set the
    // text through a FigureLabel pointer.)
    void setText(const QString& text);
    // The largest and the smallest pixel size of the figure.
    void setPixelRange(int largest, int smallest);
    int largestPixels() const { return largest_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refit();
    int largest_ = 16;
    int smallest_ = 9;
};

}  // namespace ui
