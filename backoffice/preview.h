#pragma once
// How the back-office windows show and print report templates: one place
// that loads a template into a report, previews it or prints it, so that
// tests can see what would have been shown.

#include <QString>
#include <functional>

#include "platform/outcome.h"

class QWidget;
namespace report {
class Report;
}

namespace backoffice {

// Shows the prepared report in the preview window (modal). Tests replace it
// to keep the pages instead.
using Previewer = std::function<void(report::Report&, QWidget* parent)>;
Previewer& previewer();

// Loads `templateFile` (found as templates are) into `r` and previews it.
// A missing template previews an empty report unless `mustExist`, which
// refuses with the template's name instead.
Outcome previewTemplate(report::Report& r, const QString& templateFile, QWidget* parent,
                        bool mustExist = false);

// Loads `templateFile` and prints it without a dialog on the report's
// current printer. A failed print is a failure naming the printer.
Outcome printTemplate(report::Report& r, const QString& templateFile);

}  // namespace backoffice
