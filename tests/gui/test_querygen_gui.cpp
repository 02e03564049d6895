// The report generator's screens: "Definición de Informes" with its level check and its
// description in words, the definition editor (defaults of a column by the field's type, the
// name checks, a filter saved as codes) and the query editor's locks.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "db/database.h"
#include "db/fiscalyears.h"
#include "gui/querygen/definformesfrm.h"
#include "gui/querygen/edibconfigform.h"
#include "gui/querygen/edibwhereform.h"
#include "gui/querygen/filtermanager.h"
#include "gui/widgets/dialogs.h"
#include "querygen/listing.h"
#include "screenshot.h"
#include "support/testsupport.h"

namespace dlg = kesh::gui::DialogScript;
using namespace kesh;

class TestQuerygenGui : public QObject {
    Q_OBJECT
private:
    AppContext context(const std::string& name, int level = 0) {
        AppContext ctx;
        ctx.companyPath = test::CopyTemplate("demo0.fdb", name);
        ctx.appDir = test::AppDir().string();
        ctx.currentEj = db::LoadFiscalYears(ctx.companyPath).front();
        ctx.userLevel = level;
        return ctx;
    }

private slots:
    void init() { dlg::begin(); }
    void cleanup() { dlg::end(); }

    void dialogDescribesTheDefinitionAndFollowsTheSwitches() {
        AppContext ctx = context("gui_qg_dialog");
        gui::TDefInformesFrm f(ctx, "Compras", nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Definición de Informes de Compras"));
        QCOMPARE(f.LbInformes->count(), 1);
        QCOMPARE(f.LbInformes->currentItem()->text(), QStringLiteral("General"));
        const QString text = f.MemoDesc->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Columnas del informe\n1: Fecha (FECHA)\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("5: Neto gravado (NETO GRAVADO)")));
        // The language file is Spanish.
        QVERIFY(text.contains(QStringLiteral("Definición del filtro\nNo definido, se listarán todos los registros")));
        QVERIFY(text.contains(QStringLiteral("ordenado por Fecha en sentido ascendente")));
        test::Screenshot(&f, "definicion_informes");
        f.ChFiltro->setChecked(false);
        QVERIFY(f.MemoDesc->toPlainText().contains(QStringLiteral("Se listarán todos los registros")));
        f.ChOrden->setChecked(false);
        QVERIFY(f.MemoDesc->toPlainText().contains(QStringLiteral("El listado no se ordenará")));
        QVERIFY(f.query().FilterActive == false && f.query().OrderActive == false);
    }

    void managerIsRefusedFromLevelTwo() {
        AppContext ctx = context("gui_qg_level", 2);
        gui::TDefInformesFrm f(ctx, "Clientes", nullptr);
        f.BtGestorClick();
        QCOMPARE(dlg::last(), QStringLiteral("Usuario no autorizado para esta operación."));
    }

    void editorPresetsColumnsAndSavesAFilter() {
        AppContext ctx = context("gui_qg_editor");
        querygen::TKzIBQuery q(ctx.companyPath, "QC", ctx.currentEj.id);
        q.LanguageFile = ctx.appDir + "/Spanish.txt";
        QVERIFY(q.loadLanguage().empty());
        gui::TEdIBWhereForm f(q, "", QStringLiteral("Agregar informe"), nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // A float column: totalized, right-aligned, negatives between parentheses.
        f.setColumnField(0, 21); // IM12, Total
        QCOMPARE(f.GrColumns->item(0, 1)->text(), QStringLiteral("TOTAL"));
        QCOMPARE(f.GrColumns->item(0, 3)->checkState(), Qt::Checked);
        QCOMPARE(qobject_cast<QComboBox*>(f.GrColumns->cellWidget(0, 4))->currentText(),
                 QStringLiteral("0.00;\"(\"0.00\")\"; "));
        QCOMPARE(qobject_cast<QComboBox*>(f.GrColumns->cellWidget(0, 5))->currentIndex(), 1);
        f.addColumn();
        f.setColumnField(1, 0); // FECH: date
        QCOMPARE(qobject_cast<QComboBox*>(f.GrColumns->cellWidget(1, 4))->currentText(),
                 QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(f.GrColumns->item(1, 3)->checkState(), Qt::Unchecked);

        // Provider contains "o'" and (date between two days ... left open).
        f.addCondition();
        qobject_cast<QComboBox*>(f.GrFilter->cellWidget(0, 1))->setCurrentIndex(5); // field 04
        qobject_cast<QComboBox*>(f.GrFilter->cellWidget(0, 2))->setCurrentIndex(2); // contains
        qobject_cast<QLineEdit*>(f.GrFilter->cellWidget(0, 3))->setText(QStringLiteral("o'"));
        QCOMPARE(QString::fromStdString(f.conditionCode(0)), QStringLiteral("0042o'"));
        QCOMPARE(f.GrFilter->item(0, 5)->text(), QStringLiteral("Donde Proveedor contiene 'o''"));
        f.addCondition();
        qobject_cast<QComboBox*>(f.GrFilter->cellWidget(1, 0))->setCurrentIndex(2); // and (
        qobject_cast<QComboBox*>(f.GrFilter->cellWidget(1, 1))->setCurrentIndex(1); // Fecha
        qobject_cast<QComboBox*>(f.GrFilter->cellWidget(1, 2))->setCurrentIndex(6); // between
        qobject_cast<QLineEdit*>(f.GrFilter->cellWidget(1, 3))->setText(QStringLiteral("01/01/2026"));
        qobject_cast<QLineEdit*>(f.GrFilter->cellWidget(1, 4))->setText(QStringLiteral("31/03/2026"));
        f.addOrder();
        qobject_cast<QComboBox*>(f.GrOrder->cellWidget(0, 0))->setCurrentIndex(5);
        qobject_cast<QComboBox*>(f.GrOrder->cellWidget(0, 1))->setCurrentIndex(1);
        test::Screenshot(&f, "definicion_editor");

        // Blank name, then a name already there: the editor stays open.
        f.BtOkClick();
        QCOMPARE(dlg::last(), QStringLiteral("Debe ingresar un nombre de informe"));
        f.EdName->setText(QStringLiteral("General"));
        f.BtOkClick();
        QCOMPARE(dlg::last(), QStringLiteral("Ya existe un informe con ese nombre, por favor elija otro"));
        f.EdName->setText(QStringLiteral("Proveedor O'"));
        f.BtOkClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));

        const querygen::ReportDefinition d = q.report("Proveedor O'");
        QCOMPARE(d.columns.size(), size_t(2));
        QCOMPARE(QString::fromStdString(d.order), QStringLiteral("041"));
        QCOMPARE(d.conditions.size(), size_t(3)); // the open group closed
        QCOMPARE(QString::fromStdString(d.conditions[2]), QStringLiteral("6"));
        QCOMPARE(QString::fromStdString(d.conditions[1].substr(0, 4)), QStringLiteral("4006"));
        // And the listing runs with it.
        const auto rows = querygen::FetchListing(q.listingOptions("Proveedor O'"));
        QCOMPARE(QString::fromStdString(rows.front().text[0]), QStringLiteral("TOTAL"));
    }

    void queryEditorLocksWhatDefinitionsUse() {
        AppContext ctx = context("gui_qg_config");
        querygen::TKzIBQuery q(ctx.companyPath, "QP", ctx.currentEj.id);
        q.LanguageFile = ctx.appDir + "/Spanish.txt";
        q.loadLanguage();
        gui::TEdIBConfigForm f(q, nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.MemoFrom->isReadOnly());
        QVERIFY(f.GrFields->rowCount() > 5);
        QVERIFY(!f.GrFields->cellWidget(0, 0)->isEnabled());
        test::Screenshot(&f, "editar_consulta");
        f.Pages->setCurrentIndex(1);
        test::Screenshot(&f, "editar_consulta_campos");
        dlg::pushAnswer(true);
        f.BtRemoveFieldsClick();
        QVERIFY(!q.hasDefinitions());
        QVERIFY(f.GrFields->cellWidget(0, 0)->isEnabled());
        QVERIFY(f.MemoFrom->isReadOnly()); // fields remain
    }

    void managerListsAndDeletesDefinitions() {
        AppContext ctx = context("gui_qg_manager");
        querygen::TKzIBQuery q(ctx.companyPath, "QV", ctx.currentEj.id);
        q.LanguageFile = ctx.appDir + "/Spanish.txt";
        q.loadLanguage();
        gui::TFilterManagerFrm f(q, true, QStringLiteral("Aceptar"), QStringLiteral("Cerrar"), nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Gestor de informes"));
        QVERIFY(f.BtAdd->isEnabled());
        QVERIFY(f.MemoDesc->toPlainText().startsWith(QStringLiteral("Columnas del informe\n1: Fecha")));
        test::Screenshot(&f, "gestor_informes");
        dlg::pushAnswer(true);
        f.BtDeleteClick();
        QCOMPARE(f.LbFilters->count(), 0);
        QVERIFY(!f.BtEdit->isEnabled());
        QVERIFY(!q.hasDefinitions());
        // Asked to select with nothing there, the manager says so and does not open.
        QVERIFY(gui::TFilterManagerFrm::Manage(q, true, "Aceptar", "Cerrar", nullptr).empty());
        QCOMPARE(dlg::last(), QStringLiteral("No hay informes definidos para elegir"));
    }
};

QTEST_MAIN(TestQuerygenGui)
#include "test_querygen_gui.moc"
