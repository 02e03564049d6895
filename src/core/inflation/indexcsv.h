#pragma once
// The reader of index tables in CSV (see inflation/indeximport.h for the rules and the import)
// and the texts of an index month and value. Pure: no database, so it is fuzzed on its own
// (tests/fuzz/fuzz_indexcsv.cpp).

#include <string>
#include <string_view>
#include <vector>

namespace kesh::inflation {

// "03-2004"
std::string MonthYearLabel(int mes, int ano);
// "1234.56789": five decimals, point as separator (what is stored)
std::string IndexText(double v);
// The value rounded to the five decimals it is stored with.
double RoundIndex(double v);

struct IndexCsvRow {
    int line = 0; // 1-based line of the file
    int mes = 0, ano = 0;
    double valor = 0;
};

struct IndexCsv {
    std::vector<IndexCsvRow> rows;    // in file order
    std::vector<std::string> errors;  // "Línea 7: ..."; the first 50 at most
};

// Never throws on any input.
IndexCsv ReadIndexCsv(std::string_view text);

} // namespace kesh::inflation
