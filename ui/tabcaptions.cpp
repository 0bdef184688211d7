/*
 * Takes the captions the tabs have now as originals and sets their translations, now and on each
 * languageChanged while tabs lives; tabs past the originals' count are left alone.
 */
#include "ui/tabcaptions.h"

#include <QStringList>
#include <QTabWidget>

#include "platform/translator.h"

namespace ui {

void translateTabCaptions(QTabWidget* tabs) {
    QStringList originals;
    for (int i = 0; i < tabs->count(); ++i) originals << tabs->tabText(i);
    const auto apply = [tabs, originals] {
        const platform::Translator& t = platform::translator();
        for (int i = 0; i < originals.size() && i < tabs->count(); ++i)
            tabs->setTabText(i, t.tr(originals[i]));
    };
    apply();
    QObject::connect(&platform::translator(), &platform::Translator::languageChanged, tabs, apply);
}

}  // namespace ui
