#pragma once
// TFDlgInfMin: "GENERAR PAQUETE DE ASIENTOS" (Contabilidad > Paquete de asientos... >
// Generar...). The kind of package, the period, the date of a one-entry package, the
// adjustment account and, for one entry per month, which of the year's special entries go in;
// "Aceptar" asks for the file and writes the package (packages/generate.h).

#include <QDialog>
#include <optional>
#include <string>

#include "packages/generate.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kesh {
struct AppContext;
namespace gui {
class PeriodBox;
}
}  // namespace kesh

class TFDlgInfMin : public QDialog {
    Q_OBJECT
public:
    TFDlgInfMin(kesh::AppContext& ctx, QWidget* parent);

    QLabel* LEjerc;
    QComboBox* CmTipo;
    kesh::gui::PeriodBox* PanFecha;
    QGroupBox* PanFechaAsi;
    QDateEdit* EdFechaAsi;
    QGroupBox* PanAjuste;
    QPushButton* CmCtaAjuste;
    QGroupBox* PanResumen;
    QCheckBox *chapertura, *chrefun, *chcierre;
    QPushButton *BtnOk, *BtnCancel;

    // The options as the widgets hold them (the file left empty).
    kesh::packages::GenerateOptions Options() const;
    // Writes the package into `file`: asks before replacing an existing one, then shows the
    // result. True when written.
    bool Generate(const std::string& file);
    const kesh::packages::GenerateResult& LastResult() const { return result_; }
    void SetAdjAccount(const std::string& internalCode);

    void done(int r) override;

private:
    void CmTipoChange(int index);
    void CmCtaAjusteClick();
    void BtnOkClick();

    kesh::AppContext& ctx_;
    std::string adjAccount_;
    kesh::packages::GenerateResult result_;
};

namespace kesh::gui {
// The generator; does nothing without a current fiscal year.
void ShowGenerarPaquete(QWidget* parent, kesh::AppContext& ctx);
}  // namespace kesh::gui
