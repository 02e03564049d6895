#include "db/companycheck.h"

#include "db/database.h"
#include "reports/reportrows.h"

namespace kesh::db {
namespace {

using reports::FormatThousands;

constexpr size_t kExamples = 10;

std::string n(int64_t v) { return std::to_string(v); }

// Runs `sql` (a select whose first columns describe one case each) and gathers its rows.
template <class Describe>
IntegrityProblem collect(Transaction& tr, const char* what, const char* sql, Describe describe) {
    IntegrityProblem p;
    p.what = what;
    Statement s = tr.prepare(sql);
    s.open();
    while (s.next()) {
        ++p.count;
        if (p.examples.size() < kExamples) p.examples.push_back(describe(s));
    }
    return p;
}

// The sums of each entry's lines.
constexpr const char* kLineSums =
    "(select idasi, count(*) n, sum(id) s, sum(iif(dh = 'D', importe, 0)) deb, "
    "        sum(iif(dh = 'D', 0, importe)) hab "
    "   from pases group by idasi)";

std::string entryName(const Statement& s) {
    return "ejercicio " + n(s.getInt("IDEJ")) + ", asiento " + n(s.getInt("NUM")) + " (id " +
           n(s.getInt("ID")) + ")";
}

} // namespace

std::vector<IntegrityProblem> CheckIntegrity(Transaction& tr) {
    std::vector<IntegrityProblem> all;
    all.push_back(collect(tr, "Números de asiento repetidos en un ejercicio",
                          "select idej, num, count(*) veces from asientos where num <> 0 "
                          "group by idej, num having count(*) > 1 order by idej, num",
                          [](const Statement& s) {
                              return "ejercicio " + n(s.getInt("IDEJ")) + ", asiento " +
                                     n(s.getInt("NUM")) + ": " + n(s.getInt("VECES")) + " veces";
                          }));
    all.push_back(collect(
        tr, "Asientos cuya huella (cantidad de pases, suma de claves, importe) no coincide con sus pases",
        (std::string("select a.id, a.idej, a.num, coalesce(a.npas, 0) npas, coalesce(a.checksum, 0) chk, "
                     "coalesce(a.importe, 0) imp, coalesce(p.n, 0) n, coalesce(p.s, 0) s, "
                     "coalesce(p.deb, 0) deb "
                     "from asientos a left join ") + kLineSums + " p on p.idasi = a.id "
         "where coalesce(a.npas, 0) <> coalesce(p.n, 0) or coalesce(a.checksum, 0) <> coalesce(p.s, 0) "
         "   or coalesce(a.importe, 0) <> coalesce(p.deb, 0) "
         "order by a.idej, a.num, a.id").c_str(),
        [](const Statement& s) {
            return entryName(s) + ": dice " + n(s.getInt("NPAS")) + " pases, suma " + n(s.getInt("CHK")) +
                   ", importe " + FormatThousands(s.getAmount("IMP")) + "; tiene " + n(s.getInt("N")) +
                   " pases, suma " + n(s.getInt("S")) + ", importe " + FormatThousands(s.getAmount("DEB"));
        }));
    all.push_back(collect(
        tr, "Asientos cuyo debe no es igual a su haber",
        (std::string("select a.id, a.idej, a.num, p.deb, p.hab from asientos a join ") + kLineSums +
         " p on p.idasi = a.id where p.deb <> p.hab order by a.idej, a.num, a.id").c_str(),
        [](const Statement& s) {
            return entryName(s) + ": debe " + FormatThousands(s.getAmount("DEB")) + ", haber " +
                   FormatThousands(s.getAmount("HAB"));
        }));
    all.push_back(collect(tr, "Pases sin asiento",
                          "select p.id, p.idasi, p.idej, p.cod, p.dh, p.importe from pases p "
                          "where not exists (select 1 from asientos a where a.id = p.idasi) "
                          "order by p.idasi, p.id",
                          [](const Statement& s) {
                              return "pase " + n(s.getInt("ID")) + " del asiento inexistente " +
                                     n(s.getInt("IDASI")) + " (ejercicio " + n(s.getInt("IDEJ")) +
                                     ", cuenta " + s.getText("COD") + ", " + s.getText("DH") + " " +
                                     FormatThousands(s.getAmount("IMPORTE")) + ")";
                          }));
    {
        IntegrityProblem p;
        p.what = "Saldos mensuales (saldosmes) que no coinciden con los pases";
        for (const reports::BalanceDrift& d : reports::CheckMonthlyBalances(tr)) {
            ++p.count;
            if (p.examples.size() < kExamples) {
                const int mes = d.mes;
                // mes counts months from January 1900 = 1; 0 is "without date".
                const std::string month =
                    mes <= 0 ? std::string("sin fecha")
                             : n((mes - 1) % 12 + 1) + "/" + n(1900 + (mes - 1) / 12);
                p.examples.push_back("ejercicio " + n(d.idej) + ", cuenta " + d.cod + ", mes " + month +
                                     ": pases " + FormatThousands(d.debeLineas) + " / " +
                                     FormatThousands(d.haberLineas) + ", saldosmes " +
                                     FormatThousands(d.debeSaldos) + " / " +
                                     FormatThousands(d.haberSaldos));
            }
        }
        all.push_back(std::move(p));
    }
    std::vector<IntegrityProblem> found;
    for (auto& p : all)
        if (p.count > 0) found.push_back(std::move(p));
    return found;
}

CompanyCheck CheckCompany(const std::string& dsn) {
    CompanyCheck c;
    c.summary = SummarizeCompany(dsn);
    WithTransaction(dsn, [&](Transaction& tr) {
        c.companyName = ReadCompanyRecord(tr).data.nombre;
        c.problems = CheckIntegrity(tr);
    });
    try {
        c.validation = ValidateDatabase(dsn);
        if (!c.validation.finished && c.validation.errors.empty())
            c.validationError = "la validación del motor no terminó";
    } catch (const DbError& e) {
        c.validationError = e.serverText();
    }
    return c;
}

std::string CompanyCheck::text() const {
    std::string t = "Empresa: " + companyName + "\nVersión del esquema: " + n(summary.schemaVersion) + "\n";
    for (const auto& [table, rows] : summary.tableRows) t += "  " + table + ": " + n(rows) + "\n";
    t += "\nValidación del motor: ";
    if (!validationError.empty()) {
        t += "no se pudo hacer (" + validationError + ")\n";
    } else if (validation.clean()) {
        t += "sin errores\n";
    } else {
        t += n(validation.errorCount) + " error(es) en las páginas o índices de la base\n";
        for (const auto& e : validation.errors) t += "  " + e + "\n";
    }
    for (const auto& s : validation.skipped) t += "  no se revisó (en uso): " + s + "\n";
    t += "Comprobación de los libros: ";
    if (problems.empty()) {
        t += "sin diferencias\n";
    } else {
        t += n(int64_t(problems.size())) + " tipo(s) de diferencia\n";
        for (const auto& p : problems) {
            t += "  " + p.what + ": " + n(p.count) + "\n";
            for (const auto& e : p.examples) t += "    " + e + "\n";
            if (p.count > int64_t(p.examples.size()))
                t += "    ... y " + n(p.count - int64_t(p.examples.size())) + " más\n";
        }
    }
    t += ok() ? "\nResultado: la empresa está en orden.\n"
              : "\nResultado: SE ENCONTRARON PROBLEMAS. Recupere un respaldo o consulte a soporte "
                "antes de seguir cargando datos.\n";
    return t;
}

} // namespace kesh::db
