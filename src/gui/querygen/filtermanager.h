#pragma once
// The Filter Manager: the report definitions of one query, with their description, and the
// commands that add, edit or delete a definition and edit the query itself.

#include <QDialog>

#include <string>

#include "querygen/component.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kesh::gui {

class TFilterManagerFrm : public QDialog {
    Q_OBJECT
public:
    // `selecting`: the select button chooses the definition (then it becomes the query's
    // current one); its caption and the close button's are the caller's.
    TFilterManagerFrm(querygen::TKzIBQuery& q, bool selecting, const QString& selectCaption,
                      const QString& closeCaption, QWidget* parent = nullptr);

    // Runs the manager; returns the name selected when it closed ("" when none). When the
    // caller asks for a selection and there is nothing to select, says so and does not open.
    static std::string Manage(querygen::TKzIBQuery& q, bool selecting,
                              const QString& selectCaption, const QString& closeCaption,
                              QWidget* parent);

    QListWidget* LbFilters;
    QPlainTextEdit* MemoDesc;
    QPushButton *BtAdd, *BtEdit, *BtDelete, *BtEditQuery, *BtSelect, *BtClose;

    void LbFiltersClick();
    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtEditQueryClick();
    void BtSelectClick();

    std::string selectedName() const;

protected:
    void done(int r) override;

private:
    void fill(const std::string& select);
    void refreshButtons();

    querygen::TKzIBQuery& q_;
    std::string chosen_;
};

} // namespace kesh::gui
