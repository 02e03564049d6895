#include "gui/widgets/unsavedchanges.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include "gui/widgets/dialogs.h"

namespace kesh::gui {

QStringList FormState(const QWidget* root) {
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            out << e->text();
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            out << b->text() + (b->isCheckable() ? (b->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                                                 : QString());
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            out << c->currentText();
        } else if (auto* sp = qobject_cast<const QAbstractSpinBox*>(w)) {
            out << sp->text();
        } else if (auto* t = qobject_cast<const QTextEdit*>(w)) {
            if (!t->isReadOnly()) out << t->toPlainText();
        } else if (auto* pt = qobject_cast<const QPlainTextEdit*>(w)) {
            if (!pt->isReadOnly()) out << pt->toPlainText();
        } else if (auto* tw = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < tw->rowCount(); ++r)
                for (int col = 0; col < tw->columnCount(); ++col) {
                    const QTableWidgetItem* it = tw->item(r, col);
                    out << (it ? it->text() : QString());
                }
            out << QStringLiteral("|");
        }
    }
    return out;
}

void UnsavedChanges::take(const QWidget* root) {
    state_ = FormState(root);
    taken_ = true;
}

bool UnsavedChanges::changed(const QWidget* root) const { return taken_ && FormState(root) != state_; }

bool CloseWithoutSaving(QWidget* editor, bool changed, const std::function<void()>& save) {
    if (!changed) return true;
    switch (AskSaveChanges(editor)) {
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Save:
        save();
        return false;
    case SaveAnswer::Cancel:
        return false;
    }
    return false;
}

namespace {
// Dialogs are windows of their own, so isAncestorOf does not reach them.
bool OwnedBy(const QWidget* w, const QWidget* owner) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == owner) return true;
    return false;
}
} // namespace

bool CloseModelessEditors(const QWidget* owner) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isVisible() || d->isModal() || !OwnedBy(d, owner)) continue;
        d->close();
        if (d->isVisible()) return false;
    }
    return true;
}

} // namespace kesh::gui
