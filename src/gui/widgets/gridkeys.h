#pragma once
// Keys of the small editing grids (billing concepts, standard entries): Enter works on the
// cell under the cursor and never reaches the dialog's buttons.

#include <functional>

class QAbstractItemDelegate;
class QKeyEvent;
class QTableWidget;
class QWidget;

namespace kesh::gui {

// Enter on a cell that is not being edited opens its editor when the cell is editable, and
// otherwise does what a click on it does (`activate(row, column)`).
void EnterActivatesCells(QTableWidget* grid, std::function<void(int, int)> activate);

// Stores the editor's text into its cell and closes the editor, as leaving the cell does.
void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor);

// The keys of a list with an edit panel ("Agregar" F2, "Modificar" F5, "Borrar" F6): while the
// panel is shown, Enter accepts it and Escape cancels it and the function keys do nothing;
// otherwise F2, F5 and F6 run their command (not with Shift held when `notWithShift`).
// Returns whether the key was taken.
struct PanelGridActions {
    std::function<void()> accept, cancel, add, change, remove;
};
bool PanelGridKey(QKeyEvent* event, bool panelShown, const PanelGridActions& a,
                  bool notWithShift = false);

} // namespace kesh::gui
