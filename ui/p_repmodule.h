#pragma once
// The report module: holds the report engine every printed document uses.

#include <QObject>

class Trepmodule : public QObject {
    Q_OBJECT
public:
    explicit Trepmodule(QObject* parent = nullptr);
};

extern Trepmodule* repmodule;
