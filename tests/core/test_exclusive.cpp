// A local company is held by the one program that opened it: another program (or keshcli,
// or a Firebird tool) is refused with a message that says how to share it, and the file
// stays whole. Real processes on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "entries/generator.h"
#include "support/childprocess.h"
#include "support/integrity.h"
#include "support/testsupport.h"

using namespace kesh;
namespace fs = std::filesystem;

namespace {

// A company with a chart, a year and `entries` entries, nothing of it kept open.
std::string BookedCompany(const std::string& name, int entries) {
    const std::string path = test::CopyTemplate("kesh0.fdb", name);
    entries::GeneratorOptions o;
    o.entries = entries;
    entries::Generate(path, o);
    db::ReleasePooled(path);
    return path;
}

std::string Refusal(const std::string& path) {
    const std::string full = fs::weakly_canonical(path).string();
    return "La empresa " + fs::path(path).stem().string() +
           " está abierta en otro programa (o por un servidor). Para trabajar entre varios, "
           "ábrala a través del servidor: localhost:" + full + ".";
}

int64_t EntryCount(const std::string& path) {
    return db::WithTransaction(path, [](db::Transaction& tr) { return tr.queryInt("select count(*) from asientos"); });
}

} // namespace

TEST(ExclusiveCompany, SecondProgramIsRefusedWithTheWayToShareAndTheFileStaysWhole) {
    const std::string company = BookedCompany("exclusiva", 30);
    test::ChildProcess first({test::CompanyWriter().string(), "abrir", company});
    ASSERT_EQ(first.readLine(), "abierta") << first.errorText();

    // Another program, keshcli, and this very test process: each refused, in Spanish.
    test::ChildProcess second({test::CompanyWriter().string(), "abrir", company});
    EXPECT_EQ(second.wait(), 1);
    EXPECT_EQ(second.errorText(), Refusal(company) + "\n");
    test::ChildProcess cli({(test::AppDir() / "keshcli").string(), "generate", company, "--asientos", "5"});
    EXPECT_EQ(cli.wait(), 1);
    EXPECT_NE(cli.errorText().find("keshcli generate: " + Refusal(company)), std::string::npos) << cli.errorText();
    try {
        db::Connection::open(company);
        ADD_FAILURE() << "a second engine opened the file";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isHeldElsewhere()) << e.what();
        EXPECT_EQ(std::string(e.what()), Refusal(company));
    }
    // A save attempted meanwhile is refused the same way, not half done.
    test::ChildProcess saver({test::CompanyWriter().string(), "guardar", company, "3", "1"});
    EXPECT_EQ(saver.wait(), 1);
    EXPECT_EQ(saver.errorText(), Refusal(company) + "\n");

    first.closeInput();
    EXPECT_EQ(first.wait(), 0) << first.errorText();
    EXPECT_EQ(test::ValidationReport(company), "");
    EXPECT_EQ(test::BookProblems(company), std::vector<std::string>{});
    EXPECT_EQ(EntryCount(company), 30);
}

// What this process keeps attached for reuse holds the file too, until it lets go of it.
TEST(ExclusiveCompany, AttachmentsKeptForReuseHoldTheFileUntilReleased) {
    const std::string company = BookedCompany("retenida", 2);
    EXPECT_EQ(EntryCount(company), 2);  // an attachment now kept for the next operation
    test::ChildProcess refused({test::CompanyWriter().string(), "abrir", company});
    EXPECT_EQ(refused.wait(), 1);
    EXPECT_EQ(refused.errorText(), Refusal(company) + "\n");

    db::ReleasePooled(company);
    test::ChildProcess other({test::CompanyWriter().string(), "guardar", company, "3", "2"});
    EXPECT_EQ(other.wait(), 0) << other.errorText();
    EXPECT_EQ(EntryCount(company), 5);
}

// Two programs saving into one local company, one after the other as the file frees: every
// save of each lands, numbers in order, and the file validates clean.
TEST(ExclusiveCompany, ProgramsTakingTurnsLeaveTheBooksWhole) {
    const std::string company = BookedCompany("turnos", 10);
    for (int writer = 1; writer <= 2; ++writer) {
        test::ChildProcess p({test::CompanyWriter().string(), "guardar", company, "40", std::to_string(writer)});
        EXPECT_EQ(p.wait(), 0) << p.errorText();
    }
    EXPECT_EQ(EntryCount(company), 90);
    EXPECT_EQ(test::BookProblems(company), std::vector<std::string>{});
    db::ReleasePooled(company);
    EXPECT_EQ(test::ValidationReport(company), "");
}
