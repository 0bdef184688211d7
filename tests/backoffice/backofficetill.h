#pragma once
// A logged-in demo till with its report module, for the back-office
// windows. Previews are kept as PDF files instead of being shown.

#include <QtTest>
#include <memory>

#include "backoffice/preview.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/report/report.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

struct BackOfficeTill {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Trepmodule> rep;
    bool ready = false;
    // Templates previewed, in order, and the PDF each became.
    QStringList previewed;
    QStringList previewPdfs;

    explicit BackOfficeTill(const QString& password = QStringLiteral("1234")) {
        folder.installTemplates();
        dlg.ok(QStringLiteral("keypad"), password);
        m = std::make_unique<Tposmodule>();
        ready = m->DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        rep = std::make_unique<Trepmodule>(*m);
        shownBefore = backoffice::previewer();
        backoffice::previewer() = [this](report::Report& r, QWidget*) {
            previewed << r.templateName();
            const QString pdf = folder.file(QStringLiteral("preview-%1.pdf").arg(previewPdfs.size()));
            previewPdfs << (r.exportToPdf(pdf) ? pdf : QString());
        };
    }
    ~BackOfficeTill() {
        if (shownBefore) backoffice::previewer() = shownBefore;
    }
    backoffice::Previewer shownBefore;  // the previewer in place before

    db::Connection& pos() { return m->pos(); }
    void exec(const QString& sql, const QList<db::Value>& params = {}) { m->pos().exec(sql, params); }
    db::Value scalar(const QString& sql, const QList<db::Value>& params = {}) {
        return m->pos().scalar(sql, params);
    }
    // The current user's right, as the users table holds it.
    void setRight(const QString& right, const QString& value) {
        m->touser->edit();
        (*m->touser)[right].setValue(value);
        m->touser->post();
    }
};
