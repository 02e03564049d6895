#include "support/integrity.h"

#include "app/fbtools.h"
#include "db/database.h"

namespace kesh::test {

std::string ValidationReport(const std::string& dsn) {
    const std::string gfix = FindFirebirdTool("gfix", "");
    if (gfix.empty()) return "no se encuentra gfix";
    const ToolRun r = RunTool({gfix, "-v", "-full", "-user", db::Connection::kUser, "-password",
                               db::Connection::kPassword, dsn});
    if (!r.started) return "no se pudo iniciar gfix";
    // A clean file gives no output at all; anything else is an error or a refusal.
    if (r.output.find_first_not_of(" \t\r\n") == std::string::npos && r.exitCode == 0) return {};
    return r.output.empty() ? "gfix terminó con estado " + std::to_string(r.exitCode) : r.output;
}

std::vector<std::string> BookProblems(const std::string& dsn) {
    struct Check {
        const char* what;
        const char* sql;
    };
    static const Check checks[] = {
        {"números de asiento repetidos en un ejercicio",
         "select count(*) from (select idej, num from asientos group by idej, num having count(*) > 1)"},
        {"asientos cuya huella no coincide con sus pases",
         "select count(*) from asientos a left join (select idasi, count(*) n, sum(id) s,"
         " sum(iif(dh = 'D', importe, 0)) d from pases group by idasi) p on p.idasi = a.id"
         " where a.npas <> coalesce(p.n, 0) or a.checksum <> coalesce(p.s, 0)"
         " or a.importe <> coalesce(p.d, 0)"},
        {"asientos con debe distinto del haber",
         "select count(*) from (select idasi from pases group by idasi"
         " having sum(iif(dh = 'D', importe, 0)) <> sum(iif(dh = 'D', 0, importe)))"},
        {"pases sin asiento",
         "select count(*) from pases p where not exists (select 1 from asientos a where a.id = p.idasi)"},
        {"sumas mensuales (saldosmes) que no coinciden con los pases",
         "select count(*) from (select idej, cod, mes from ("
         " select idej, cod, mes, debe, haber from saldosmes"
         " union all select idej, cod,"
         " coalesce(extract(year from fecha) * 12 + extract(month from fecha) - 22800, 0),"
         " -iif(dh = 'D', importe, 0), -iif(dh = 'D', 0, importe) from pases)"
         " group by idej, cod, mes having sum(debe) <> 0 or sum(haber) <> 0)"},
    };
    std::vector<std::string> problems;
    db::WithTransaction(dsn, [&](db::Transaction& tr) {
        for (const Check& c : checks)
            if (const int64_t n = tr.queryInt(c.sql); n != 0)
                problems.push_back(std::to_string(n) + " " + c.what);
    });
    return problems;
}

} // namespace kesh::test
