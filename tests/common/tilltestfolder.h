#pragma once
// A fresh demo till folder for each test, copied from one made per process
// (making the databases is the slow part), and made the working folder.

#include <QString>
#include <QTemporaryDir>

class TillTestFolder {
public:
    TillTestFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool isValid() const { return valid_; }
    // Stores `password` for `user` in the till's local user table as it
    // stands (a shifted password too).
    void storePassword(const QString& user, const QString& password) const;
    // Puts the shipped report templates and pictures in the till's folder,
    // where the program finds them first. False when one could not be copied.
    bool installTemplates() const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};
