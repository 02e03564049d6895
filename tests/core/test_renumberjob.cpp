// The renumbering the entries browser starts when it opens runs on a thread of its own; any
// other renumbering of the same year by this process (the journal before printing) waits for
// it, so it never finds the year locked by our own work and prints stale numbers.
#include <gtest/gtest.h>

#include "db/database.h"
#include "entries/renumberjob.h"
#include "support/entriesfixture.h"

namespace kesh::entries {
namespace {

using test::D;

TEST(RenumberJob, RenumbersTheYearBehindTheCaller) {
    test::EntriesCompany co("renumera_detras");
    const int64_t dic = co.Add(co.ej, D(2026, 12, 5), "diciembre").id;
    const int64_t ene = co.Add(co.ej, D(2026, 1, 5), "enero").id;
    {
        RenumberJob job(co.dsn, co.ej.id, 1);
        EXPECT_EQ(job.error(), "");
        EXPECT_FALSE(job.result().skipped);
        EXPECT_EQ(job.result().count, 2);
        EXPECT_TRUE(job.finished());
    }
    EXPECT_EQ(co.Int("select num from asientos where id = ?", {ene}), 1);
    EXPECT_EQ(co.Int("select num from asientos where id = ?", {dic}), 2);
}

TEST(RenumberJob, OtherRenumberingsOfTheYearWaitForIt) {
    test::EntriesCompany co("renumera_espera");
    const int64_t dic = co.Add(co.ej, D(2026, 12, 5), "diciembre").id;
    const int64_t ene = co.Add(co.ej, D(2026, 1, 5), "enero").id;
    db::Connection other = db::Connection::open(co.dsn);
    db::Transaction holder = other.begin();
    holder.queryInt("select id from ejerc where id = ? with lock", {co.ej.id});  // another operator
    RenumberJob job(co.dsn, co.ej.id, 1);
    WaitForRenumberJobs(co.dsn, co.ej.id + 1);  // another year: nothing to wait for
    WaitForRenumberJobs(co.dsn, co.ej.id);
    EXPECT_TRUE(job.finished());
    EXPECT_TRUE(job.result().skipped);  // it gave way to the other operator
    holder.commit();
    const RenumberResult r = Renumber(co.dsn, co.ej.id, 1, true, true);
    EXPECT_FALSE(r.skipped);
    EXPECT_EQ(co.Int("select num from asientos where id = ?", {ene}), 1);
    EXPECT_EQ(co.Int("select num from asientos where id = ?", {dic}), 2);
}

}  // namespace
}  // namespace kesh::entries
