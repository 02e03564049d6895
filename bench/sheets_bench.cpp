// sheets_bench: times the spreadsheet of a report ("Excel" of the setup screen, keshcli report
// --xls) on a large company made with `keshcli generate`: the report's cursor opened and the
// sheet written row by row (.xls while it fits 16 384 rows, .xlsx past them), with the wall
// and CPU time, the process's peak memory and the rows of the sheet.
//
//   sheets_bench <company> [--ejercicio id] [--salida folder] [--informes Mayor,Diario,...]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "db/database.h"
#include "reports/reportcatalog.h"
#include "reports/reportjob.h"
#include "reports/reportrows.h"
#include "reports/sheets.h"

using namespace kesh;
using Timer = std::chrono::steady_clock;

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: sheets_bench <empresa> [--ejercicio id] [--salida carpeta] "
                             "[--informes Mayor,Diario,...]\n");
        return 2;
    }
    const std::string dsn = argv[1];
    int yearId = 0;
    std::string out = "/tmp", keys = "Mayor";
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--ejercicio")) yearId = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--salida")) out = argv[i + 1];
        if (!std::strcmp(argv[i], "--informes")) keys = argv[i + 1];
    }
    AppContext ctx;
    db::WithTransaction(dsn, [&](db::Transaction& tr) {
        if (yearId == 0) yearId = int(tr.queryInt("select max(id) from ejerc"));
        ctx.currentEj.id = yearId;
        ctx.currentEj.fech1 = tr.queryDate("select fech1 from ejerc where id = ?", {yearId});
        ctx.currentEj.fech2 = tr.queryDate("select fech2 from ejerc where id = ?", {yearId});
        ctx.reportRange.fromDate = ctx.currentEj.fech1;
        ctx.reportRange.toDate = ctx.currentEj.fech2;
        auto [lo, hi] = reports::ChartCodeRange(tr);
        ctx.reportRange.fromCode = lo;
        ctx.reportRange.toCode = hi;
    });
    ctx.companyData.nombre = "Empresa de prueba";
    reports::CompactMonthlyBalances(dsn);
    std::stringstream list(keys);
    std::string key;
    while (std::getline(list, key, ',')) {
        const auto t0 = Timer::now();
        const double c0 = CpuSeconds();
        const reports::SheetResult r = reports::WriteReportSheet(
            key, reports::OpenReportStream(dsn, key, ctx, {}), reports::SheetContextOf(ctx),
            out + "/bench_" + key + ".xls");
        std::printf("%s: %d filas -> %s en %.1f s (CPU %.1f s), memoria máxima %ld MB\n", key.c_str(),
                    r.rows, r.path.c_str(), std::chrono::duration<double>(Timer::now() - t0).count(),
                    CpuSeconds() - c0, PeakMb());
    }
    return 0;
}
