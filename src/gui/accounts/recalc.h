#pragma once
// The balance recalculation as every caller runs it: a "Espere por favor..." window reading
// "Recalculando saldos del balance...", pGenBalance on a per-operation connection, then
// "se actualizaron N registros del balance." on the status bar when N > 0. A database error
// is shown.

class QWidget;

#include <string>

namespace kesh::gui {

// Returns the number of balance rows updated, -1 after an error: shown, or when `error` is
// given, left there for the caller to report with others.
int RecalculateBalancesWithWait(QWidget* parent, const std::string& dsn, std::string* error = nullptr);

} // namespace kesh::gui
