#pragma once
// Pieces the copy and import windows share.

#include <QString>
#include <vector>

#include "app/context.h"
#include "transfer/progress.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QWidget;

namespace kesh::gui {

// A sunken label that shows a database name.
QLabel* NameLabel(QWidget* parent);
// A date field "dd/mm/yyyy", or "mm/yyyy" for months, with the calendar.
QDateEdit* DateField(QWidget* parent, bool months);
// "[3]  Ejercicio 2026" for each year, cut to 60 characters; the first one selected.
void FillYearList(QComboBox* list, const std::vector<FiscalYear>& years);
// The progress of a copy or import shown on a bar and its text line, repainted at once.
transfer::ProgressFn ProgressTo(QProgressBar* bar, QLabel* text);

}  // namespace kesh::gui
