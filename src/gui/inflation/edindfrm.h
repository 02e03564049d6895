#pragma once
// TEdIndForm: "Indices de ajuste", the monthly indexes of the inflation adjustment. A grid by
// year and month with the four series; "Agregar" (F2), "Modificar" (F5) and "Borrar" (F6);
// the edit panel with month, year and the four indexes (five decimals); "Importar CSV..."
// reads a published table (month, year, value) into series 1.

#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TEdIndForm : public QDialog {
    Q_OBJECT
public:
    TEdIndForm(QWidget* parent, std::string dsn);

    QTableWidget* Grid;
    QPushButton *BtAgregar, *BtModificar, *BtBorrar, *BtImportar;
    QFrame* PnEdicion;
    QLabel* LTitulo;
    QComboBox *CbMes, *CbAno;
    QLineEdit* EdIndice[4];
    QPushButton *BtEdAceptar, *BtEdCancelar;
    QPushButton *BtnOk, *BtnCancel; // "Aceptar " hidden, "Cancelar " shown as "Cerrar"

    void BtAgregarClick();
    void BtModificarClick();
    void BtBorrarClick();
    void BtEdAceptarClick();
    void BtEdCancelarClick();
    void BtImportarClick();

    int CurrentId() const;

    // Test hook: the CSV file chosen ("" = cancelled).
    static std::function<QString()> importPathHook;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadList(int keepId);

    std::string dsn_;
    bool adding_ = false;
};

namespace kesh::gui {
// "&Indices de ajuste..." of the accounting menu.
void ShowIndices(QWidget* parent, const std::string& dsn);
} // namespace kesh::gui
