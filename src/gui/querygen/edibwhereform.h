#pragma once
// TEdIBWhereForm: one report definition of a query: its name, its printed columns, its
// filter conditions and its sort order. Conditions and orders are rows of choosers that read
// as sentences; the codes they stand for are what the store keeps.

#include <QDialog>

#include <string>

#include "querygen/component.h"

class QLineEdit;
class QTableWidget;
class QPushButton;

namespace kesh::gui {

class TEdIBWhereForm : public QDialog {
    Q_OBJECT
public:
    // `name` empty: a new definition.
    TEdIBWhereForm(querygen::TKzIBQuery& q, const std::string& name, const QString& caption,
                   QWidget* parent = nullptr);

    QLineEdit* EdName;
    QTableWidget *GrColumns, *GrFilter, *GrOrder;
    QPushButton *BtColUp, *BtColDown, *BtColInsert, *BtColDelete;
    QPushButton *BtAddCondition, *BtRemoveCondition, *BtAddOrder, *BtRemoveOrder;
    QPushButton *BtOk, *BtCancel;

    void BtOkClick();
    // Grid rows (public for the tests and the buttons).
    void addColumn(int row = -1);
    void setColumnField(int row, int fieldNumber);
    void addCondition();
    void removeCondition();
    void addOrder();
    void removeOrder();
    void moveColumn(int delta);

    // The definition as the grids hold it.
    querygen::ReportDefinition current() const;
    // The condition code of row r ("" while incomplete).
    std::string conditionCode(int r) const;
    const std::string& savedName() const { return saved_; }

private:
    void loadDefinition(const querygen::ReportDefinition& d);
    void conditionChanged(int row);
    void setConditionRow(int row, const std::string& code);
    void fillOperators(int row);
    const querygen::FieldEntry* fieldAt(QTableWidget* grid, int row, int col) const;

    querygen::TKzIBQuery& q_;
    querygen::QueryDefinition def_;
    std::string oldName_, saved_;
};

} // namespace kesh::gui
