#include "ui/p_repmodule.h"

Trepmodule* repmodule = nullptr;

Trepmodule::Trepmodule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("repmodule"));
    if (!repmodule) repmodule = this;
}
