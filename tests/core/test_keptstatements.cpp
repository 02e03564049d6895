// Statements kept by a transaction: prepared once per text, reusable with new values, across
// a commit retaining and alongside other kept statements, and gone with the transaction.
#include <gtest/gtest.h>

#include "db/database.h"
#include "support/testsupport.h"

namespace kesh::db {
namespace {

TEST(KeptStatements, OnePreparePerTextForTheWholeTransaction) {
    const std::string path = test::CopyTemplate("kesh0.fdb", "kept");
    Connection conn = Connection::open(path);
    {
        Transaction tr = conn.begin();
        tr.execute("create global temporary table kept_t (n integer, t varchar(20)) on commit preserve rows");
        tr.commit();
    }
    Transaction tr = conn.begin();
    Statement& ins = tr.kept("insert into kept_t (n, t) values (?, ?)");
    EXPECT_EQ(&tr.kept("insert into kept_t (n, t) values (?, ?)"), &ins);  // the same one
    for (int i = 1; i <= 50; ++i) tr.executeKept("insert into kept_t (n, t) values (?, ?)", {i, "fila"});
    tr.commitRetaining();
    EXPECT_EQ(tr.queryIntKept("select count(*) from kept_t where t = ?", {"fila"}), 50);
    // A cursor walked on one kept statement while another runs for each row.
    Statement& rows = tr.kept("select n from kept_t where n <= ? order by n");
    rows.open({3});
    int64_t sum = 0;
    while (rows.next()) sum += tr.queryIntKept("select n * 10 from kept_t where n = ?", {rows.getInt(0)});
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(tr.insertReturningIdKept("insert into kept_t (n, t) values (?, ?) returning n", {77, "x"}), 77);
    tr.commit();
    EXPECT_THROW(tr.kept("select 1 from rdb$database"), DbError);  // ended with the transaction

    // A new transaction prepares its own, and a rolled-back one leaves nothing behind.
    Transaction again = conn.begin();
    EXPECT_EQ(again.queryIntKept("select count(*) from kept_t where t = ?", {"fila"}), 50);
    again.executeKept("delete from kept_t");
    again.rollback();
    Transaction last = conn.begin();
    EXPECT_EQ(last.queryIntKept("select count(*) from kept_t where t = ?", {"fila"}), 50);
}

}  // namespace
}  // namespace kesh::db
