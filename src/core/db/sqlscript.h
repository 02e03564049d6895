#pragma once
// SQL scripts in the command-line tool's dialect (the update scripts shipped with the
// program), run inside this process on an attachment of its own engine, so a company the
// program holds is never opened by a second engine.
//
// What the runner understands: `set term X ;` (the current terminator ends each statement,
// so procedure bodies full of ";" stay whole), comments (/* */ and --, never inside quoted
// text), `commit` and `rollback`, and the tool's display settings (`set names`, `set
// autoddl`, ...), which mean nothing here and are skipped. Definitions (create, alter, drop,
// recreate, ...) are committed as soon as they run, as the tool does by default, so the
// statements after them can use what they defined. The first failing statement stops the
// script: its transaction is rolled back, what was committed before it stays.

#include <stdexcept>
#include <string>
#include <vector>

namespace kesh::db {

class Connection;

struct ScriptStatement {
    enum class Kind { Sql, Commit, Rollback };
    Kind kind = Kind::Sql;
    std::string sql;  // the statement without its terminator; empty for commit and rollback
    int line = 0;     // line of the script where it starts (from 1)
};

// A script that cannot be run: a syntax the runner does not follow, or a failing statement.
class ScriptError : public std::runtime_error {
public:
    ScriptError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The statements of a script, in order. Throws ScriptError for an unterminated string or
// comment, text after the last terminator, or a statement the runner refuses (`create
// database`, `connect`, `input`, `set transaction`, ...: a script runs on the company it is
// given, in transactions the runner owns).
std::vector<ScriptStatement> SplitScript(const std::string& text);

// Runs `text` on `conn`. Returns the number of statements run. Throws ScriptError, whose
// message names the line and carries the engine's message, at the first failure.
int RunScript(Connection& conn, const std::string& text);

// Reads the file and runs it; ScriptError also when the file cannot be read.
int RunScriptFile(Connection& conn, const std::string& path);

} // namespace kesh::db
