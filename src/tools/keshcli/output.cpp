// The company and output helpers of the report commands (output.h).
#include "output.h"

#include <algorithm>
#include <cctype>

#include "db/company.h"
#include "db/database.h"
#include "db/fiscalyears.h"

namespace kesh::cli {

namespace fs = std::filesystem;

void CheckOutputPath(const std::string& out, const std::string& dsn) {
    std::string ext = fs::path(out).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::error_code ec;
    const bool isCompany = !db::IsRemoteCompany(dsn) && fs::exists(out, ec) &&
                           fs::equivalent(out, dsn, ec);
    if (isCompany || ext == ".vrn" || ext == ".fdb")
        throw std::runtime_error("No se puede escribir el informe sobre " + out +
                                 ": es un archivo de empresa o una plantilla.");
    const fs::path folder = fs::absolute(out, ec).parent_path();
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("No existe la carpeta " + folder.string() + ".");
}

void LoadCompany(db::Transaction& tr, AppContext& ctx, const std::string& yearArg) {
    ctx.companyData = db::ReadCompanyRecord(tr).data;
    // The year given by id or description, else the latest one.
    std::vector<FiscalYear> years = db::LoadFiscalYears(tr);
    std::sort(years.begin(), years.end(), [](const FiscalYear& a, const FiscalYear& b) {
        return a.fech1 != b.fech1 ? b.fech1 < a.fech1 : b.id < a.id;
    });
    for (const FiscalYear& y : years) {
        if (!yearArg.empty() && yearArg != std::to_string(y.id) && yearArg != y.descrip) continue;
        ctx.currentEj = y;
        return;
    }
    throw std::runtime_error(yearArg.empty() ? "La empresa no tiene ejercicios."
                                             : "No existe el ejercicio " + yearArg + ".");
}


#ifdef KESH_HAVE_PRINT
std::unique_ptr<QGuiApplication> StartOffscreenGui() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "keshcli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
#endif

} // namespace kesh::cli
