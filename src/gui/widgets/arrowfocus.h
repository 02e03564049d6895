#pragma once
// Up and Down move between the controls of a dialog, as the option and deletion dialogs have
// always done, instead of stepping the date or number under the cursor.

class QWidget;

namespace kesh::gui {

// Applies to the date and number fields, line edits, check boxes and buttons inside
// `dialog` at the time of the call (build the dialog first). Lists and drop-downs keep their
// own use of the arrows.
void ArrowsMoveFocus(QWidget* dialog);

} // namespace kesh::gui
