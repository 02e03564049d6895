// The VAT books and the VAT position as PDF, read back as text: headings with the side's
// rates, amounts in parentheses, the page subtotals carried, totals and the count line.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "db/database.h"
#include "print/positionlayout.h"
#include "print/reportprint.h"
#include "reports/reportcatalog.h"
#include "reports/reportjob.h"
#include "support/testsupport.h"
#include "vouchers/vatbooks.h"
#include "vouchers/vatposition.h"
#include "pdftext.h"

using kesh::test::PdfText;
using namespace kesh;
using namespace kesh::print;
using namespace kesh::reports;
using namespace kesh::vouchers;

namespace {

// Amounts as the page subtotals print them: "1234,50", negatives "(1234,50)".
QString Total(Amount a) { return QString::fromStdString(FormatBookTotal(a)); }

} // namespace

class TestVatBooksPdf : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString out(const char* name) { return dir_.filePath(name); }

private slots:
    // 150 vouchers of known amounts: the subtotal under page k is the sum of the rows printed
    // on pages 1..k, the totals the sum of all.
    void pageSubtotalsCarryTheRowsPrinted() {
        std::vector<VatBookRow> rows;
        for (int i = 1; i <= 150; ++i) {
            VatBookRow r;
            r.fech = Date::fromYmd(2026, 3, 1 + i % 28);
            char t[40];
            std::snprintf(t, sizeof t, "FC. A 0001-%08d", i);
            r.tipnro = t;
            r.prove = "Proveedor " + std::to_string(i);
            r.cuit = "30-69874512-2";
            const int64_t sign = i % 10 == 0 ? -1 : 1; // every tenth a credit
            r.at(1) = Amount::fromCents(sign * (10000 + i * 137));
            r.at(2) = Amount::fromCents(sign * (2100 + i * 29));
            r.at(12) = r.at(1) + r.at(2);
            rows.push_back(r);
        }
        AppContext app;
        app.companyData.nombre = "Empresa de Prueba S.A.";
        app.settings.Cimp = {};
        app.settings.Cimp[1] = app.settings.Cimp[2] = app.settings.Cimp[12] = true;
        auto doc = MakeReportDocument("IvaCompras", ReportRows(rows), app, ReportSettings{},
                                      {"Libro IVA Compras", "Marzo 2026", ""});
        doc->paginate();
        const int pages = doc->pageCount();
        QVERIFY(pages >= 3);
        doc->writePdf(out("libro.pdf"));

        std::map<int, const VatBookRow*> byNumber;
        for (const VatBookRow& r : rows) byNumber[std::stoi(r.tipnro.substr(11))] = &r;
        Amount neto, iva, total;
        const QRegularExpression rowNumber(QStringLiteral("FC\\. A 0001-(\\d{8})"));
        for (int k = 1; k <= pages; ++k) {
            const QString page = PdfText(out("libro.pdf"), QStringLiteral("-f %1 -l %1").arg(k));
            auto it = rowNumber.globalMatch(page);
            int printed = 0;
            while (it.hasNext()) {
                const VatBookRow& r = *byNumber.at(it.next().captured(1).toInt());
                neto += r.at(1), iva += r.at(2), total += r.at(12);
                ++printed;
            }
            QVERIFY(printed > 0);
            const QString sums = Total(neto) + ".*" + QRegularExpression::escape(Total(iva)) + ".*" +
                                 QRegularExpression::escape(Total(total));
            if (k < pages) {
                QVERIFY2(page.contains(QRegularExpression("Subtotales\\. \\. \\. \\..*" + sums)),
                         qPrintable(QStringLiteral("page %1").arg(k)));
                QVERIFY(!page.contains(QStringLiteral("Totales. . .")));
            } else {
                QVERIFY(!page.contains(QStringLiteral("Subtotales")));
                QVERIFY(page.contains(QRegularExpression("Totales\\. \\. .*" + sums)));
                QVERIFY(page.contains(QStringLiteral("KESH - 150 registros procesados")));
            }
        }
        QCOMPARE(SumVatBook(rows).at(12), total);
        const QString first = PdfText(out("libro.pdf"), QStringLiteral("-f 1 -l 1"));
        QVERIFY(first.contains(QStringLiteral("GRAVADO")));
        QVERIFY(first.contains(QStringLiteral("PROVEEDOR")));
        QVERIFY(first.contains(QStringLiteral("TOTAL")));
    }

    // The demo company's books of a month, as the setup screen and keshcli make them.
    void demoBooksOfAMonth() {
        const std::string dsn = test::CopyTemplate("demo0.fdb", "vatpdf");
        AppContext app;
        app.companyPath = dsn;
        app.currentEj.id = int(db::WithTransaction(
            dsn, [](db::Transaction& tr) { return tr.queryInt("select min(id) from ejerc"); }));
        app.companyData.nombre = "Demo";
        app.settings.CMes = MonthIndex(2026, 3);
        app.settings.VMes = MonthIndex(2026, 4);
        app.settings.Cimp[3] = app.settings.Vimp[3] = true;
        for (const char* key : {"IvaCompras", "IvaVentas"}) {
            auto doc = MakeReportDocument(key, OpenReportStream(dsn, key, app, {}), app,
                                          ReportSettings{}, {std::string(ReportOf(key).title), "", ""});
            doc->writePdf(out("demo.pdf"));
            const QString text = PdfText(out("demo.pdf"));
            QVERIFY(text.contains(QStringLiteral("IVA 21")));
            QVERIFY(text.contains(QStringLiteral("IVA 10.5")));
            QVERIFY(text.contains(key == std::string("IvaCompras") ? QStringLiteral("PROVEEDOR")
                                                                  : QStringLiteral("CLIENTE")));
            const auto rows = std::get<std::vector<VatBookRow>>(db::WithTransaction(
                dsn, [&](db::Transaction& tr) { return GatherReport(tr, key, app, {}); }));
            const VatBookTotals t = SumVatBook(rows);
            QVERIFY2(text.contains(QRegularExpression(
                         "Totales\\. .*" + QRegularExpression::escape(Total(t.at(1))) + ".*" +
                         QRegularExpression::escape(Total(t.at(12))))),
                     key);
            QVERIFY(text.contains(QStringLiteral("KESH - %1 registros procesados").arg(rows.size())));
            // A credit note prints in parentheses.
            QVERIFY(text.contains(QStringLiteral("NC")));
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\(\\d{1,3}(\\.\\d{3})*,\\d\\d\\)"))));
        }
    }

    void emptyMonthPrintsHeadingsAndZeroTotals() {
        AppContext app;
        app.settings.Vimp = {};
        app.settings.Vimp[1] = app.settings.Vimp[12] = true;
        auto doc = MakeReportDocument("IvaVentas", ReportRows(std::vector<VatBookRow>{}), app,
                                      ReportSettings{}, {"Libro IVA Ventas", "", ""});
        doc->writePdf(out("vacio.pdf"));
        const QString text = PdfText(out("vacio.pdf"));
        QVERIFY(text.contains(QStringLiteral("CLIENTE")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Totales\\. .*0,00.*0,00"))));
        QVERIFY(text.contains(QStringLiteral("KESH - 0 registros procesados")));
    }

    void positionOfTheDemoMonth() {
        const std::string dsn = test::CopyTemplate("demo0.fdb", "pospdf");
        const int year = int(db::WithTransaction(
            dsn, [](db::Transaction& tr) { return tr.queryInt("select min(id) from ejerc"); }));
        PositionInputs in{year, MonthIndex(2026, 3), Amount::fromUnits(100), Amount::fromUnits(50), {}};
        auto p = std::make_shared<VatPosition>(ReadVatPosition(dsn, in));
        AppContext app;
        app.companyData.nombre = "Demo";
        auto doc = MakePositionDocument(p, app, ReportSettings{},
                                        {"POSICION IVA", PositionSubtitle(in.month), ""});
        doc->writePdf(out("posicioniva.pdf"));
        const QString text = PdfText(out("posicioniva.pdf"));
        for (const char* s : {"VENTAS", "COMPRAS", "DETALLE DE RETENCIONES Y PERCEPCIONES DE IVA",
                              "POSICION IVA DEL MES", "INGRESOS BRUTOS POR ALICUOTA",
                              "Periodo : 03/2026", "Diferencia a pagar", "TOTALES GENERALES"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(text.contains(QString::fromStdString(FormatAmount(p->figures.c))));
        QVERIFY(text.contains(QString::fromStdString(FormatAmount(p->figures.df))));
    }
};

QTEST_MAIN(TestVatBooksPdf)
#include "test_vatbooks_pdf.moc"
