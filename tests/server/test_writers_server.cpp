// Several programs saving into one company through the server at once, as an office does:
// every save lands once with its own number, the books agree with themselves and the file
// validates clean; also when one of the programs is killed in the middle of its work.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "entries/generator.h"
#include "support/childprocess.h"
#include "support/integrity.h"
#include "support/testsupport.h"

using namespace kesh;

namespace {

constexpr int kWriters = 4;
constexpr int kSaves = 500;

class WritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::ServerHost().empty()) GTEST_SKIP() << "KESH_TEST_SERVER no está definido";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        remote_ = test::ServerName(test::CopyTemplate("kesh0.fdb", name));
        entries::GeneratorOptions o;
        o.entries = 20;
        entries::Generate(remote_, o);
    }

    std::vector<std::unique_ptr<test::ChildProcess>> StartWriters() {
        std::vector<std::unique_ptr<test::ChildProcess>> w;
        for (int i = 0; i < kWriters; ++i)
            w.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string>{
                test::CompanyWriter().string(), "guardar", remote_, std::to_string(kSaves), std::to_string(i)}));
        return w;
    }

    int64_t SavedBy(int writer) {
        return db::WithTransaction(remote_, [&](db::Transaction& tr) {
            return tr.queryInt("select count(*) from asientos where descrip like ?",
                               {"Escritor " + std::to_string(writer) + " asiento %"});
        });
    }

    void ExpectWhole(int64_t entries) {
        const auto [count, numbers] = db::WithTransaction(remote_, [](db::Transaction& tr) {
            return std::pair(tr.queryInt("select count(*) from asientos"),
                             tr.queryInt("select count(distinct num) from asientos"));
        });
        EXPECT_EQ(count, entries);
        EXPECT_EQ(numbers, entries);
        EXPECT_EQ(test::BookProblems(remote_), std::vector<std::string>{});
        EXPECT_EQ(test::ValidationReport(remote_), "");
    }

    std::string remote_;
};

TEST_F(WritersTest, FourProgramsSavingAtOnceEverySaveLandsOnce) {
    auto writers = StartWriters();
    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(writers[size_t(i)]->wait(std::chrono::seconds(600)), 0) << writers[size_t(i)]->errorText();
    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(SavedBy(i), kSaves) << "escritor " << i;
    ExpectWhole(20 + kWriters * kSaves);
}

TEST_F(WritersTest, OneProgramKilledHalfWayTheOthersAndTheBooksAreWhole) {
    auto writers = StartWriters();
    // Killed as the power cut or the task manager would, right after its save number 250.
    test::ChildProcess& victim = *writers[0];
    for (;;) {
        const auto line = victim.readLine(std::chrono::seconds(300));
        ASSERT_TRUE(line) << victim.errorText();
        if (*line == "guardado " + std::to_string(kSaves / 2)) break;
    }
    victim.signal(SIGKILL);
    EXPECT_EQ(victim.wait(), -1);
    for (int i = 1; i < kWriters; ++i) EXPECT_EQ(writers[size_t(i)]->wait(std::chrono::seconds(600)), 0) << writers[size_t(i)]->errorText();
    // What it committed stays (it may have committed one more than it could report); what it
    // had under way was rolled back.
    const int64_t kept = SavedBy(0);
    EXPECT_GE(kept, kSaves / 2);
    EXPECT_LE(kept, kSaves / 2 + 1);
    for (int i = 1; i < kWriters; ++i) EXPECT_EQ(SavedBy(i), kSaves) << "escritor " << i;
    ExpectWhole(20 + (kWriters - 1) * kSaves + kept);
}

} // namespace
