#pragma once
// A tab widget's page captions are no property of any object, so the
// translator does not see them: this keeps them in the translator's
// language. The captions the pages have when it is called are the
// originals; they are put into the language now and at every change of
// language, as the window around them is.

class QTabWidget;

namespace ui {

void translateTabCaptions(QTabWidget* tabs);

}  // namespace ui
