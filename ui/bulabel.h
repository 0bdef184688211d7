#pragma once
// A label that changes its font colour, and the application's tooltip
// colour, while the mouse is over it.

#include <QColor>
#include <QLabel>
#include <functional>

class TBULabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor ColorOnEnter READ ColorOnEnter WRITE setColorOnEnter)
    Q_PROPERTY(bool ColorChange READ ColorChange WRITE setColorChange)
    Q_PROPERTY(QColor HintColor READ HintColor WRITE setHintColor)
public:
    using Notify = std::function<void(QObject* sender)>;

    explicit TBULabel(QWidget* parent = nullptr);
    explicit TBULabel(const QString& text, QWidget* parent = nullptr);

    // Font colour while the mouse is over the label (default: the
    // highlighted-text colour of the palette, the colour of caption text).
    QColor ColorOnEnter() const { return colorOnEnter_; }
    void setColorOnEnter(const QColor& c) { colorOnEnter_ = c; }
    // Whether the font colour changes on entering (default true).
    bool ColorChange() const { return colorChange_; }
    void setColorChange(bool on) { colorChange_ = on; }
    // The application's tooltip colour while the mouse is over the label
    // (default: the tooltip background of the palette).
    QColor HintColor() const { return hintColor_; }
    void setHintColor(const QColor& c) { hintColor_ = c; }

    // The label's font colour (its palette's window text).
    QColor fontColor() const;
    void setFontColor(const QColor& c);
    bool isInside() const { return inside_; }

    // Run after the mouse entered or left, after the look changed, after
    // the parent's colours changed.
    Notify OnMouseEnter;
    Notify OnMouseLeave;
    Notify OnCtl3DChanged;
    Notify OnParentColorChange;

    // The application's tooltip background colour; setting it recolours a
    // tooltip that is showing at once.
    static QColor applicationHintColor();
    static void setApplicationHintColor(const QColor& c);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void init();

    QColor colorOnEnter_;
    bool colorChange_ = true;
    QColor hintColor_;
    bool inside_ = false;
    QColor savedFontColor_;
    QColor savedHintColor_;
    bool settingColor_ = false;
};
