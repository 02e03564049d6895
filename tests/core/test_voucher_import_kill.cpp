// A voucher import stopped dead half way (power cut, kill -9): keshcli importar-comprobantes
// is killed at several points of a run, and the company must hold none or all of the file,
// validate clean and take the same file again afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/services.h"
#include "support/childprocess.h"
#include "support/integrity.h"
#include "support/testsupport.h"

namespace kesh::vouchers {
namespace {

using namespace std::chrono_literals;

constexpr int kLines = 1200;

int64_t ImportedVouchers(const std::string& company) {
    const int64_t n = db::WithTransaction(company, [](db::Transaction& tr) {
        return tr.queryInt("select count(*) from auxasi x join asientos a on a.idaux = x.id "
                           "where x.nro starting with '9876'");
    });
    db::ReleasePooled(company);  // keshcli must find the file free
    return n;
}

test::ChildProcess StartImport(const std::string& company, const std::string& file) {
    return test::ChildProcess({(test::AppDir() / "keshcli").string(), "importar-comprobantes", company, file,
                               "--mes", "03/2026", "--lado", "ventas", "--col5", "abreviatura"});
}

TEST(KeshcliImportKilled, LeavesNoneOrAllOfTheFileAndAWholeCompany) {
    const auto home = test::ScratchDir("import_killed_home");
    ::setenv("KESH_HOME", home.c_str(), 1);
    const std::string file = (home / "ventas.txt").string();
    {
        std::ofstream out(file, std::ios::binary);
        for (int n = 1; n <= kLines; ++n) {
            const int day = 1 + n % 28;
            out << (day < 10 ? "0" : "") << day << "/03/2026\tB\t9876\t" << n << "\tALAMO\tref " << n
                << "\t100\t21\t" << n % 7 << "\r\n";
        }
    }
    // The progress keshcli writes as it goes: at once (before it opened the company), early,
    // half way, and with every line stored and the commit still to come.
    const std::vector<std::string> points = {"", "250 / 1200", "750 / 1200", "1200 / 1200"};
    for (const std::string& point : points) {
        SCOPED_TRACE("killed at: " + (point.empty() ? std::string("start") : point));
        const std::string company = test::CopyTemplate("demo0.fdb", "import_killed");
        const int64_t entriesBefore = db::WithTransaction(company, [](db::Transaction& tr) {
            return tr.queryInt("select count(*) from asientos");
        });
        db::ReleasePooled(company);
        {
            test::ChildProcess cli = StartImport(company, file);
            if (!point.empty()) ASSERT_TRUE(cli.waitForErrorText(point, 300s)) << cli.errorText();
            cli.signal(SIGKILL);
            cli.wait(60s);
        }
        const int64_t stored = ImportedVouchers(company);
        EXPECT_TRUE(stored == 0 || stored == kLines) << stored << " of " << kLines << " vouchers stayed";
        const int64_t entries = db::WithTransaction(company, [](db::Transaction& tr) {
            return tr.queryInt("select count(*) from asientos");
        });
        EXPECT_EQ(entries, entriesBefore + stored);
        EXPECT_EQ(test::BookProblems(company), std::vector<std::string>{});
        db::ReleasePooled(company);
        EXPECT_EQ(test::ValidationReportAfterKill(company), "");
        EXPECT_TRUE(db::ValidateDatabase(company).clean());  // records and indexes, online
        db::ReleasePooled(company);

        // The same file again: what the killed run left out goes in, nothing twice.
        test::ChildProcess again = StartImport(company, file);
        const int status = again.wait(600s);
        EXPECT_EQ(status, stored == 0 ? 0 : 1) << again.errorText() << again.outputText();
        EXPECT_EQ(ImportedVouchers(company), kLines);
    }
    ::unsetenv("KESH_HOME");
}

}  // namespace
}  // namespace kesh::vouchers
