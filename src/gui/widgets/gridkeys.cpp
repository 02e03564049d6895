#include "gui/widgets/gridkeys.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QKeyEvent>
#include <QTableWidget>

namespace kesh::gui {

namespace {

class EnterKey : public QObject {
public:
    EnterKey(QTableWidget* grid, std::function<void(int, int)> activate)
        : QObject(grid), grid_(grid), activate_(std::move(activate)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (!grid_->hasFocus()) return false;  // a cell's editor has it
        const int row = grid_->currentRow(), col = grid_->currentColumn();
        if (row < 0 || col < 0) return true;
        QTableWidgetItem* it = grid_->item(row, col);
        if (it && (it->flags() & Qt::ItemIsEditable)) grid_->editItem(it);
        else if (activate_) activate_(row, col);
        return true;
    }

private:
    QTableWidget* grid_;
    std::function<void(int, int)> activate_;
};

} // namespace

void EnterActivatesCells(QTableWidget* grid, std::function<void(int, int)> activate) {
    grid->installEventFilter(new EnterKey(grid, std::move(activate)));
}

void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor) {
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool PanelGridKey(QKeyEvent* event, bool panelShown, const PanelGridActions& a, bool notWithShift) {
    const int key = event->key();
    if (panelShown) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return a.accept(), true;
        if (key == Qt::Key_Escape) return a.cancel(), true;
        return false;
    }
    if (notWithShift && (event->modifiers() & Qt::ShiftModifier)) return false;
    switch (key) {
    case Qt::Key_F2: return a.add(), true;
    case Qt::Key_F5: return a.change(), true;
    case Qt::Key_F6: return a.remove(), true;
    default: return false;
    }
}

} // namespace kesh::gui
