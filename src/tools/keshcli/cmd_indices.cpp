// keshcli indices importar: a table of monthly indexes (CSV: month, year, value) into series 1
// of a company's adjustment indexes, with the checks of the index editor's import: a file
// that does not read stores nothing; missing months and implausible jumps are listed and
// stored only with --confirmar.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "command.h"
#include "db/database.h"
#include "inflation/indeximport.h"

namespace kesh::cli {
namespace {

constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

int RunIndices(const std::vector<std::string>& argv) {
    const Args a = ParseArgs(argv, {"confirmar"});
    if (a.positional.size() != 3 || a.positional[0] != "importar")
        throw UsageError("uso: indices importar <empresa> <archivo.csv>");
    const std::string dsn = a.positional[1], file = a.positional[2];
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("No se pudo abrir " + file + ".");
    std::string text;
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxFileBytes)
        throw std::runtime_error(file + " es demasiado grande para una tabla de índices.");
    const inflation::IndexCsv csv = inflation::ReadIndexCsv(text);
    if (!csv.errors.empty()) {
        std::cerr << "No se importó ningún índice: " << file << " no se pudo leer.\n";
        for (const std::string& e : csv.errors) std::cerr << "  " << e << "\n";
        return 1;
    }
    const std::vector<std::string> doubts = db::WithTransaction(
        dsn, [&](db::Transaction& tr) { return inflation::CheckIndexSeries(tr, csv.rows); });
    if (!doubts.empty()) {
        for (const std::string& d : doubts) std::cerr << d << "\n";
        if (!a.has("confirmar")) {
            std::cerr << "No se importó ningún índice: revise la tabla o repita con --confirmar.\n";
            return 1;
        }
    }
    const int n = inflation::ImportIndices(dsn, csv.rows);
    std::cout << "Índices importados en la serie 1: " << n << " mes(es).\n";
    return 0;
}

const bool registered = RegisterCommand(
    {"indices", "importar <empresa> <archivo.csv> [--confirmar]",
     "Importa una tabla de índices mensuales (mes, año, índice) a la serie 1 de los índices de ajuste",
     RunIndices});

} // namespace
} // namespace kesh::cli
