#include "gui/widgets/arrowfocus.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace kesh::gui {

namespace {

bool TakesFocus(QWidget* w, QWidget* window) {
    // A field's inner editor hands its focus to the field: the field is the control.
    return w->window() == window && !w->focusProxy() && w->isEnabled() && w->isVisibleTo(window) &&
           (w->focusPolicy() & Qt::TabFocus);
}

class ArrowFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() != Qt::Key_Up && ke->key() != Qt::Key_Down) ||
            (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // The editor inside a date or number field stands for the field.
        if (auto* field = qobject_cast<QAbstractSpinBox*>(w->parentWidget())) w = field;
        QWidget* window = w->window();
        const bool down = ke->key() == Qt::Key_Down;
        for (QWidget* n = down ? w->nextInFocusChain() : w->previousInFocusChain(); n && n != w;
             n = down ? n->nextInFocusChain() : n->previousInFocusChain()) {
            if (TakesFocus(n, window) && !w->isAncestorOf(n)) {
                n->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        return true;
    }
};

} // namespace

void ArrowsMoveFocus(QWidget* dialog) {
    auto* filter = new ArrowFocus(dialog);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QLineEdit*>(w) ||
                             (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QRadioButton*>(w));
        if (control) w->installEventFilter(filter);
    }
}

} // namespace kesh::gui
