#pragma once
// Editors that must not lose typed work: the state of a form's inputs is taken when it is
// filled, and closing it with a different state asks "¿Desea guardar los cambios?".
//
// Use in a QDialog editor (Cerrar, Esc and the window's close button all end in reject()):
//
//     void showEvent(QShowEvent* e) override { QDialog::showEvent(e); unsaved_.take(this); }
//     void reject() override {
//         if (CloseWithoutSaving(this, unsaved_.changed(this), [this] { BtnOkClick(); }))
//             QDialog::reject();
//     }
//
// and call QDialog::reject() (not reject()) where the editor closes itself after a failed save.

#include <QStringList>
#include <functional>

class QWidget;

namespace kesh::gui {

// Every input under `root`, in widget order: texts, ticks, choices, dates, button captions
// (an account chosen on a button) and the cells of table widgets.
QStringList FormState(const QWidget* root);

class UnsavedChanges {
public:
    // The state the form counts as saved: taken when it is filled, and again after a save
    // that leaves it open.
    void take(const QWidget* root);
    bool changed(const QWidget* root) const;

private:
    QStringList state_;
    bool taken_ = false;
};

// For the close of an editor. True when the close goes on as a plain close: nothing changed,
// or "No". On "Sí" `save` runs (it closes the editor itself when it saved, and leaves it open
// with its message when it did not) and false is returned; "Cancelar" keeps the editor open.
bool CloseWithoutSaving(QWidget* editor, bool changed, const std::function<void()>& save);

// Before the open company or year changes, or the program ends: every editor left open by a
// window under `owner` (a dialog that is not modal, such as an entry opened from the browser)
// is closed as its "Cerrar" would, so typed work is asked about rather than dropped with its
// browser. False when one stays open ("Cancelar", or a save that failed): the change must not
// go on.
bool CloseModelessEditors(const QWidget* owner);

} // namespace kesh::gui
