#include "platform/windowtexts.h"

namespace platform {

namespace {

// Built on first use: the constants that list their texts are made before
// main(), in an order no file can rely on.
QStringList& listed() {
    static QStringList texts;
    return texts;
}

}  // namespace

QString windowText(const char* text) {
    const QString t = QString::fromUtf8(text);
    if (!listed().contains(t)) listed() << t;
    return t;
}

const QStringList& windowTexts() {
    return listed();
}

}  // namespace platform
