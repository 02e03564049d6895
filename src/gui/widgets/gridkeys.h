#pragma once
// Keys of the small editing grids (billing concepts, standard entries): Enter works on the
// cell under the cursor and never reaches the dialog's buttons.

#include <functional>

class QAbstractItemDelegate;
class QTableWidget;
class QWidget;

namespace kesh::gui {

// Enter on a cell that is not being edited opens its editor when the cell is editable, and
// otherwise does what a click on it does (`activate(row, column)`).
void EnterActivatesCells(QTableWidget* grid, std::function<void(int, int)> activate);

// Stores the editor's text into its cell and closes the editor, as leaving the cell does.
void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor);

} // namespace kesh::gui
