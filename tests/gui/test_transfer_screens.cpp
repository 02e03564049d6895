// "Copiar partes de una empresa a otra" and "Importar de Kardo 2001" as a user goes through
// them: the panels that appear as companies are chosen and boxes ticked, the run, its
// message, and the list of vouchers the import could not book.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "db/database.h"
#include "db/fiscalyears.h"
#include "fixtures/legacy/kardowriter.h"
#include "gui/transfer/import1form.h"
#include "gui/transfer/import2form.h"
#include "gui/widgets/dialogs.h"
#include "screenshot.h"
#include "support/testsupport.h"

namespace dlg = kesh::gui::DialogScript;
using namespace kesh;

class TestTransferScreens : public QObject {
    Q_OBJECT
private slots:
    void init() { dlg::begin(); }
    void cleanup() { dlg::end(); }

    void copyAppearsStepByStepAndCopiesTheDemo() {
        const std::string src = test::CopyTemplate("demo0.fdb", "gui_copia_origen");
        const std::string dst = test::CopyTemplate("kesh0.fdb", "gui_copia_destino");
        TImport1Form f(nullptr, test::ScratchDir("gui_copia").string());
        f.show();
        QVERIFY(!f.pEjOrigen->isVisible());
        QVERIFY(!f.BtnImportar->isEnabled());
        f.SetSource(src);
        QVERIFY(f.pEjOrigen->isVisible());
        QVERIFY(f.ChkAsientos->isEnabled());
        QVERIFY(!f.GBOrigen->isVisible());
        QVERIFY(f.cmEj1->currentText().startsWith(QStringLiteral("[1]  ")));
        f.SetTarget(dst);
        QVERIFY(f.BtnImportar->isEnabled());
        for (QCheckBox* c : {f.Chkcuentas, f.ChkAsientos, f.ChkCompras, f.ChkVentas, f.ChkEmpre, f.ChkConcep})
            c->setChecked(true);
        QVERIFY(f.GBOrigen->isVisible());
        QVERIFY(f.GBRangomeses->isVisible());
        QVERIFY(f.pEjDestino->isVisible());
        // The target has no year: a new one, with the source year's dates.
        QVERIFY(f.chkNewEj->isChecked());
        QVERIFY(f.pNewEj->isVisible());
        QCOMPARE(f.EdFech1->date(), QDate(2026, 1, 1));
        QCOMPARE(f.EdFech2->date(), QDate(2026, 12, 31));
        f.Edit1->setText(QStringLiteral("Ejercicio copiado"));
        test::Screenshot(&f, QStringLiteral("copiar_partes"));
        f.BtnImportarClick();
        QCOMPARE(dlg::last(), QStringLiteral("Proceso terminado"));
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(f.copiedInto()), QString::fromStdString(dst));
        QCOMPARE(f.ProgressBar1->value(), 100);
        const auto years = db::LoadFiscalYears(dst);
        QCOMPARE(years.size(), size_t(1));
        QCOMPARE(QString::fromStdString(years[0].descrip), QStringLiteral("Ejercicio copiado"));
        const auto count = [](const std::string& dsn) {
            return db::WithTransaction(dsn, [](db::Transaction& tr) { return tr.queryInt("select count(*) from asientos"); });
        };
        QCOMPARE(count(dst), count(src));
    }

    void copyRefusalIsShownAndTheWindowStays() {
        const std::string src = test::CopyTemplate("demo0.fdb", "gui_copia_rechazo_origen");
        const std::string dst = test::CopyTemplate("kesh0.fdb", "gui_copia_rechazo_destino");
        TImport1Form f(nullptr, test::ScratchDir("gui_copia_rechazo").string());
        f.SetSource(src);
        f.SetTarget(dst);
        f.ChkAsientos->setChecked(true);
        f.Edit1->clear();
        f.BtnImportarClick();
        QCOMPARE(dlg::last(), QStringLiteral("Debe asignar un nombre al ejercicio"));
        QVERIFY(f.result() != int(QDialog::Accepted));
        QCOMPARE(db::LoadFiscalYears(dst).size(), size_t(0));
    }

    void kardoImportListsWhatItCouldNotBook() {
        const std::string bdc = (test::ScratchDir("gui_kardo") / "kardo.bdc").string();
        fixtures::KardoWriter::Sample(bdc);
        db::ReleasePooled(bdc);
        const std::string dst = test::CopyTemplate("kesh0.fdb", "gui_kardo_destino");
        TImport2Form f(nullptr, test::ScratchDir("gui_kardo_app").string());
        f.show();
        QVERIFY(!f.pPartes->isVisible());
        f.SetSource(bdc);
        QCOMPARE(f.CbEmpresa->count(), 2);
        QCOMPARE(f.CbEmpresa->itemText(0), QStringLiteral("[1]  Distribuidora O'Higgins S.A."));
        QVERIFY(f.pPartes->isVisible());
        QVERIFY(!f.ChkAsientos->isEnabled());
        f.SetTarget(dst);
        QVERIFY(!f.BtnImportar->isEnabled());
        f.ChkTodo->click();
        for (QCheckBox* c : {f.ChkCuentas, f.ChkAsientos, f.ChkEmpresa, f.ChkProvCli, f.ChkCompras, f.ChkVentas})
            QVERIFY(c->isChecked());
        QVERIFY(f.ChkNivel1->isVisible());
        f.ChkNivel1->setChecked(false);
        QVERIFY(f.BtnImportar->isEnabled());
        f.ChkVentas->setChecked(false);
        QVERIFY(!f.ChkTodo->isChecked());
        f.ChkVentas->setChecked(true);
        f.BtnImportarClick();
        QVERIFY(f.LErrores->isVisible());
        QCOMPARE(f.LErrores->count(), 4);
        QCOMPARE(f.LErrores->item(3)->text(), QStringLiteral("ERROR Cuenta (Venta.IdProv=999) no existe."));
        QVERIFY(!f.BtnImportar->isEnabled());
        QCOMPARE(f.Label1->text(), QStringLiteral("Proceso terminado"));
        test::Screenshot(&f, QStringLiteral("importar_kardo"));
        QCOMPARE(db::WithTransaction(dst, [](db::Transaction& tr) { return tr.queryInt("select count(*) from asientos"); }),
                 int64_t(28));
    }
};

QTEST_MAIN(TestTransferScreens)
#include "test_transfer_screens.moc"
