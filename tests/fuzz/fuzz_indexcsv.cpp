// libFuzzer target: the reader of index tables in CSV (the "Importar" of the index editor and
// keshcli indices importar). Any bytes must read without a crash or an exception, and what comes
// back must respect the reader's promises: months 1-12, four-digit years, positive finite
// values with five decimals, no month twice, at most 50 error lines, and an empty result always
// explained.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "inflation/indexcsv.h"

using namespace kesh::inflation;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IndexCsv csv = ReadIndexCsv(bytes);
    check(csv.errors.size() <= 50);
    check(!csv.rows.empty() || !csv.errors.empty());
    std::set<int> months;
    int lastLine = 0;
    for (const IndexCsvRow& r : csv.rows) {
        check(r.mes >= 1 && r.mes <= 12);
        check(r.ano >= 1900 && r.ano <= 2999);
        check(std::isfinite(r.valor) && r.valor > 0);
        check(RoundIndex(r.valor) == r.valor);
        check(months.insert(r.ano * 12 + r.mes).second);
        check(r.line > lastLine);
        lastLine = r.line;
        check(MonthYearLabel(r.mes, r.ano).size() == 7);
    }
    for (const auto& e : csv.errors) check(e.rfind("Línea ", 0) == 0 || e == "El archivo no tiene índices.");
    return 0;
}
