// keshcli report run as a script would, against hostile output names and options: the
// company and its templates are never overwritten, a failure leaves no partial file, and
// options out of range are refused with a message instead of giving a wrong report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/fbtools.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;
using kesh::RunTool;

namespace {
std::string Cli() { return (kesh::test::AppDir() / "keshcli").string(); }

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

kesh::ToolRun Report(const std::string& company, std::vector<std::string> extra) {
    std::vector<std::string> args{Cli(), "report", company, "SumasySaldos"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunTool(args);
}
} // namespace

TEST(KeshcliReport, RefusesToWriteOverCompaniesAndTemplates) {
    const std::string company = kesh::test::CopyTemplate("demo0.fdb", "clireport_guard");
    const fs::path dir = fs::path(company).parent_path();
    const std::string before = ReadAll(company);
    std::ofstream(dir / "otra.VRN") << "otra empresa";
    std::ofstream(dir / "kesh0.fdb") << "plantilla";
    const struct {
        std::string option, target;
    } cases[] = {
        {"--csv", company},
        {"--pdf", company},
        {"--csv", (dir / "otra.VRN").string()},
        {"--csv", (dir / "kesh0.fdb").string()},
        {"--csv", (dir / "nueva.vrn").string()},
    };
    for (const auto& c : cases) {
        const std::string had = fs::exists(c.target) ? ReadAll(c.target) : "";
        const kesh::ToolRun run = Report(company, {c.option, c.target});
        EXPECT_NE(run.exitCode, 0) << c.target;
        EXPECT_NE(run.output.find("No se puede escribir el informe sobre"), std::string::npos)
            << run.output;
        if (!had.empty()) EXPECT_EQ(ReadAll(c.target), had) << c.target;
        else EXPECT_FALSE(fs::exists(c.target)) << c.target;
    }
    EXPECT_EQ(ReadAll(company), before);
}

TEST(KeshcliReport, FailedOutputLeavesNoPartialFile) {
    const std::string company = kesh::test::CopyTemplate("demo0.fdb", "clireport_partial");
    const fs::path dir = kesh::test::ScratchDir("clireport_partial_out");
    const fs::path csv = dir / "sumas.csv";
    const kesh::ToolRun ok = Report(company, {"--csv", csv.string()});
    ASSERT_TRUE(ok.ok()) << ok.output;
    const std::string good = ReadAll(csv);
    ASSERT_FALSE(good.empty());
    // A missing folder and a failing report: the older output stays whole, nothing beside it.
    const kesh::ToolRun missing = Report(company, {"--csv", (dir / "no-hay" / "x.csv").string()});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("No existe la carpeta"), std::string::npos) << missing.output;
    const kesh::ToolRun bad = Report(company, {"--cuenta-desde", "9.9.9.9.9.9.9.9.9.9.9.9.9",
                                               "--ejercicio", "no-existe", "--csv", csv.string()});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(ReadAll(csv), good);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), "sumas.csv");
}
