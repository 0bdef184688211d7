#pragma once
// Whether the texts of a window stand out from what is behind them, read
// from a picture of the window as shown.

#include <QStringList>

class QWidget;

// The visible labels and buttons of `top` whose text reaches a contrast of
// less than `least` (WCAG ratio) against their ground, as
// "objectName "text" ratio". The ground of a control is the commonest colour
// of its area in `top`'s picture; its text is the colour of that area that
// stands out most from it. Controls showing only a picture are left out.
QStringList unreadableTexts(QWidget* top, double least = 4.5);
