// The script runner: statements split as the command-line tool splits them, run in this
// process on a real company file.
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/sqlscript.h"
#include "support/testsupport.h"

using namespace kesh;
using db::ScriptStatement;

namespace {

std::vector<std::string> texts(const std::vector<ScriptStatement>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) {
        switch (s.kind) {
        case ScriptStatement::Kind::Commit: out.push_back("<commit>"); break;
        case ScriptStatement::Kind::Rollback: out.push_back("<rollback>"); break;
        case ScriptStatement::Kind::Sql: out.push_back(s.sql); break;
        }
    }
    return out;
}

} // namespace

TEST(SplitScript, FollowsTerminatorsQuotesAndComments) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "create table t (a integer);\ninsert into t values (1);\ncommit;\n",
         {"create table t (a integer)", "insert into t values (1)", "<commit>"}},
        {"procedure body keeps its semicolons",
         "set term ^ ;\ncreate procedure p as\nbegin\n  exit;\nend^\nset term ; ^\ncommit work;",
         {"create procedure p as\nbegin\n  exit;\nend", "<commit>"}},
        {"terminators inside quotes and comments",
         "/* a; b */ insert into t values ('x;y', 'it''s;'); -- c; d\nselect \"A;B\" from t;",
         {"insert into t values ('x;y', 'it''s;')", "select \"A;B\" from t"}},
        {"comment inside a statement stays",
         "select 1 /* uno; */ from rdb$database;", {"select 1 /* uno; */ from rdb$database"}},
        {"tool settings skipped",
         "set names utf8;\nSET SQL DIALECT 3;\nset autoddl on;\nset generator g to 5;",
         {"set generator g to 5"}},
        {"upper-case set term", "SET TERM !! ;\nexecute block as begin end!!\nSET TERM ; !!\nrollback;",
         {"execute block as begin end", "<rollback>"}},
        {"only comments", "/* nada */\n-- tampoco\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(db::SplitScript(c.script)), c.expected) << c.name;
}

TEST(SplitScript, RefusesWhatItCannotRunSafely) {
    struct Case {
        const char* script;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"select 1 from rdb$database;\ninsert into t values ('abc);\n", "comillas sin cerrar", 2},
        {"select 1 from rdb$database;\n/* sin cerrar\n", "comentario sin cerrar", 2},
        {"select 1 from rdb$database;\n\nselect 2 from rdb$database\n", "falta el terminador", 3},
        {"create database '/tmp/x.fdb';", "no admitida", 1},
        {"connect '/tmp/x.fdb';", "no admitida", 1},
        {"set term ^ ;\nselect 1 from rdb$database;\n", "falta el terminador \"^\"", 2},
    };
    for (const Case& c : cases) {
        try {
            db::SplitScript(c.script);
            ADD_FAILURE() << c.script << ": no error";
        } catch (const db::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.script << ": " << e.what();
            EXPECT_EQ(e.line(), c.line) << c.script;
        }
    }
}

// Definitions are committed as they run, so later statements use them; a failure stops the
// script with the line and the engine's reason, keeps what was committed and drops the rest.
TEST(RunScript, RunsOnTheCompanyAndStopsAtTheFirstFailure) {
    const std::string company = test::CopyTemplate("kesh0.fdb", "script");
    db::Connection conn = db::Connection::open(company);
    const std::string script =
        "create table prueba (a integer, b varchar(20));\n"
        "set term ^ ;\n"
        "create or alter procedure p_prueba returns (n integer) as\n"
        "begin\n"
        "  insert into prueba values (1, 'Ñandú; uno');\n"
        "  n = 1;\n"
        "  suspend;\n"
        "  insert into prueba values (5, 'después de la fila');\n"
        "end^\n"
        "set term ; ^\n"
        "select n from p_prueba;\n"
        "commit;\n"
        "insert into prueba values (2, 'dos');\n"
        "insert into no_existe values (3);\n"
        "insert into prueba values (4, 'cuatro');\n"
        "commit;\n";
    try {
        db::RunScript(conn, script);
        FAIL() << "no error";
    } catch (const db::ScriptError& e) {
        EXPECT_EQ(e.line(), 14);
        EXPECT_NE(std::string(e.what()).find("NO_EXISTE"), std::string::npos) << e.what();
    }
    db::Transaction tr = conn.begin();
    // The selectable procedure ran to its end; the statement after the failure never ran and
    // the uncommitted insert before it was rolled back.
    EXPECT_EQ(tr.queryText("select list(a || '=' || b, ',') from (select a, b from prueba order by a)"),
              "1=Ñandú; uno,5=después de la fila");
    tr.commit();

    // Run again from the start: fine once the failing line is gone.
    std::string fixed = script;
    fixed.replace(fixed.find("insert into no_existe values (3);\n"), 34, "");
    fixed.replace(0, fixed.find("set term"), "");
    EXPECT_EQ(db::RunScript(conn, "delete from prueba;\n" + fixed), 5);
    db::Transaction tr2 = conn.begin();
    EXPECT_EQ(tr2.queryInt("select count(*) from prueba"), 4);
}
