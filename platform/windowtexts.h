#pragma once
// The texts the translated windows show on their own: the prompts and
// messages they ask through the dialogs and the captions they write or draw
// themselves (counts, card lines). Each is declared once, as a constant at
// namespace scope beside the code that shows it:
//
//     const QString kNotePrompt = platform::windowText("Enter Customer Note :");
//
// Declaring it lists it: windowTexts() holds every text so declared in the
// program, for the check that the dictionary has each in every language.

#include <QString>
#include <QStringList>

namespace platform {

// Lists `text` (UTF-8) and gives it back as a QString.
QString windowText(const char* text);

// Every text listed so far, in the order of their declaration.
const QStringList& windowTexts();

}  // namespace platform
