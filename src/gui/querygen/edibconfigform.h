#pragma once
// TEdIBConfigForm ("Edit Query"): the base SQL of a query (Select, From, Optional) and its
// field list. The From text is read-only while fields or report definitions exist, and the
// field list takes only new rows while report definitions exist: what is stored refers to
// them by number.

#include <QDialog>

#include "querygen/component.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kesh::gui {

class TEdIBConfigForm : public QDialog {
    Q_OBJECT
public:
    TEdIBConfigForm(querygen::TKzIBQuery& q, QWidget* parent = nullptr);

    QTabWidget* Pages;
    QPlainTextEdit *MemoSelect, *MemoFrom, *MemoOptional;
    QListWidget *LbTables, *LbFields;
    QPushButton *BtAddTable, *BtAddField, *BtRemoveFrom, *BtRemoveFields, *BtAddRow;
    QLabel *LFromLock, *LFieldsLock;
    QTableWidget* GrFields;
    QPushButton *BtOk, *BtCancel;

    void LbTablesClick();
    void BtAddTableClick();
    void BtAddFieldClick();
    void BtRemoveFromClick();
    void BtRemoveFieldsClick();
    void BtOkClick();
    void addFieldRow(const querygen::FieldEntry& f, bool locked);

    std::vector<querygen::FieldEntry> fieldRows() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refreshLocks();
    std::vector<std::string> fromItems() const;

    querygen::TKzIBQuery& q_;
    QPlainTextEdit* lastMemo_ = nullptr;
};

} // namespace kesh::gui
