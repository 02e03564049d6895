// The VAT reports of a month on a company of many vouchers: the book's first preview page and
// its whole PDF, the VAT position, and the Libro IVA Digital files, timed the way the screens
// and keshcli run them.
//
//   vat_bench EMPRESA [--comprobantes N] [--mes M]
//
// EMPRESA must not exist: it is made from demo0.fdb (next to this program) with N more
// vouchers spread over the demo year (2026), a third purchases, two thirds sales, each with
// Neto gravado, IVA 21 %, a perception on one in five, and the Total.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "db/database.h"
#include "print/positionlayout.h"
#include "print/reportprint.h"
#include "reports/reportjob.h"
#include "vouchers/libroivadigital.h"
#include "vouchers/vatposition.h"

using namespace kesh;
namespace fs = std::filesystem;

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Vouchers in the stored shape, written by the engine itself (the program's store is timed
// by voucher_bench): one execute block per 10 000.
constexpr const char* kGenerate = R"(
execute block (ej integer = ?, desde integer = ?, hasta integer = ?) as
  declare n integer;
  declare clase integer;
  declare idaux integer;
  declare id integer;
  declare f date;
  declare neto numeric(18,2);
  declare iva numeric(18,2);
  declare per numeric(18,2);
  declare prov varchar(20);
  declare dh char(1);
  declare dht char(1);
begin
  n = desde;
  while (n < hasta) do
  begin
    clase = iif(mod(n, 3) = 0, 1, 2);
    f = dateadd(day, mod(n * 7, 365), date '2026-01-01');
    neto = 1000 + mod(n * 37, 90000);
    iva = cast(neto * 0.21 as numeric(18,2));
    per = iif(mod(n, 5) = 0, cast(neto * 0.03 as numeric(18,2)), 0);
    prov = iif(clase = 1, '0002000100080002', '0001000100080002');
    dh = iif(clase = 1, 'D', 'C');
    dht = iif(clase = 1, 'C', 'D');
    insert into auxasi (codprov, idtipop, mes, tipo, ref, nro, nro2, porib, calc, resta)
      values (:prov, 0, extract(year from :f) * 12 + extract(month from :f) - 22800, 'A', '',
              lpad(mod(:n, 9) + 20, 4, '0') || lpad(:n, 8, '0'),
              lpad(mod(:n, 9) + 20, 4, '0') || lpad(:n, 8, '0'), 300, 0, 0)
      returning id into :idaux;
    insert into asientos (idej, num, fecha, fechav, descrip, clase, idaux)
      values (:ej, 100000 + :n, :f, :f, 'Comprobante ' || :n, :clase, :idaux) returning id into :id;
    insert into pases (idasi, idej, cod, dh, importe, fecha, fechav, nconcep, resta)
      values (:id, :ej, '0001000100060001', :dh, :neto, :f, :f, 1, 0);
    insert into pases (idasi, idej, cod, dh, importe, fecha, fechav, nconcep, resta)
      values (:id, :ej, '0001000100040003', :dh, :iva, :f, :f, 2, 0);
    if (per > 0) then
      insert into pases (idasi, idej, cod, dh, importe, fecha, fechav, nconcep, resta)
        values (:id, :ej, '0001000100040017', :dh, :per, :f, :f, 8, 0);
    insert into pases (idasi, idej, cod, dh, importe, fecha, fechav, nconcep, resta)
      values (:id, :ej, :prov, :dht, :neto + :iva + :per, :f, :f, 12, 0);
    n = n + 1;
  end
end)";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: vat_bench EMPRESA [--comprobantes N] [--mes M]\n");
        return 2;
    }
    const std::string dsn = argv[1];
    int count = 100000, m = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--comprobantes")) count = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--mes")) m = std::atoi(argv[i + 1]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        if (fs::exists(dsn)) throw std::runtime_error(dsn + " ya existe");
        fs::copy_file(fs::path(argv[0]).parent_path() / "demo0.fdb", dsn);
        AppContext ctx;
        ctx.companyPath = dsn;
        ctx.currentEj.id = int(db::WithTransaction(
            dsn, [](db::Transaction& tr) { return tr.queryInt("select min(id) from ejerc"); }));
        auto t = std::chrono::steady_clock::now();
        for (int from = 0; from < count; from += 10000)
            db::WithTransaction(dsn, [&](db::Transaction& tr) {
                tr.execute(kGenerate, {ctx.currentEj.id, from, std::min(count, from + 10000)});
            });
        std::printf("generados %d comprobantes: %.1f s\n", count, Since(t));

        const int month = MonthIndex(2026, m);
        ctx.settings.VMes = month;
        ctx.settings.Vimp.fill(true);
        QTemporaryDir dir;

        t = std::chrono::steady_clock::now();
        auto doc = print::MakeReportDocument("IvaVentas",
                                             reports::OpenReportStream(dsn, "IvaVentas", ctx, {}),
                                             ctx, {}, {"Libro IVA Ventas", "", ""});
        doc->paginate(1);
        std::printf("Libro IVA Ventas %02d/2026, primera página: %.3f s\n", m, Since(t));
        t = std::chrono::steady_clock::now();
        auto whole = print::MakeReportDocument("IvaVentas",
                                               reports::OpenReportStream(dsn, "IvaVentas", ctx, {}),
                                               ctx, {}, {"Libro IVA Ventas", "", ""});
        whole->writePdf(dir.filePath("libro.pdf"), print::ReportDocument::Rows::Forget);
        std::printf("Libro IVA Ventas, PDF entero (%zu filas): %.3f s\n", whole->rowsRead(), Since(t));

        t = std::chrono::steady_clock::now();
        const vouchers::VatPosition p =
            vouchers::ReadVatPosition(dsn, {ctx.currentEj.id, month, {}, {}, {}});
        std::printf("Posición IVA (datos): %.3f s\n", Since(t));
        t = std::chrono::steady_clock::now();
        auto pos = print::MakePositionDocument(std::make_shared<vouchers::VatPosition>(p), ctx, {},
                                               {"POSICION IVA", "", ""});
        pos->writePdf(dir.filePath("posicioniva.pdf"));
        std::printf("Posición IVA (PDF): %.3f s\n", Since(t));

        t = std::chrono::steady_clock::now();
        const vouchers::LidFiles f = vouchers::BuildLidFiles(dsn, ctx.currentEj.id, month);
        if (!f.errors.empty()) throw std::runtime_error(f.errors.front());
        vouchers::WriteLidFiles(f, dir.path().toStdString(), month);
        std::printf("Libro IVA Digital (%zu + %zu comprobantes): %.3f s\n", f.salesVouchers.size(),
                    f.purchaseVouchers.size(), Since(t));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
