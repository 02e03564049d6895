#include "db/sqlscript.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "db/database.h"

namespace kesh::db {
namespace {

std::string lowerCollapsed(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool startsWithWord(const std::string& s, const std::string& word) {
    return s.compare(0, word.size(), word) == 0 && (s.size() == word.size() || s[word.size()] == ' ');
}

std::string trimRight(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// The tool's own settings: they change how it shows results, nothing in the database.
const std::regex kToolSettings(
    "^set (names|sql dialect|autoddl|echo|bail|list|heading|plan|planonly|stats|count|width|"
    "warnings|blob|blobdisplay|time|wng|bulk_insert|maxrows|exec_path_display|sqlda_display|"
    "keep_tran_params)( .*)?$");
const std::regex kRefused(
    "^(create database|create schema|connect|input|output|quit|exit|set transaction|"
    "drop database|shell|edit)( .*)?$");

// Definitions: the tool commits each one as it runs (its AUTODDL setting).
bool isDefinition(const std::string& bare) {
    for (const char* w : {"create", "alter", "drop", "recreate", "declare", "comment", "grant", "revoke"})
        if (startsWithWord(bare, w)) return true;
    return false;
}

} // namespace

std::vector<ScriptStatement> SplitScript(const std::string& text) {
    std::vector<ScriptStatement> out;
    std::string term = ";";
    std::string raw;   // the statement as written, from its first word
    std::string bare;  // the same without comments, to tell what it is
    int line = 1;
    int startLine = 0;
    size_t i = 0;
    const size_t n = text.size();

    auto finish = [&]() {
        const std::string what = lowerCollapsed(bare);
        const int at = startLine;
        std::string sql = trimRight(raw);
        raw.clear();
        bare.clear();
        startLine = 0;
        if (what.empty()) return;
        if (startsWithWord(what, "set term")) {
            // The terminator keeps the case it was written with (it is usually a symbol).
            std::istringstream words(sql);
            std::string w1, w2, w3;
            words >> w1 >> w2 >> w3;
            if (w3.empty()) throw ScriptError("línea " + std::to_string(at) + ": falta el terminador de set term", at);
            term = w3;
            return;
        }
        if (what == "commit" || what == "commit work") {
            out.push_back({ScriptStatement::Kind::Commit, {}, at});
            return;
        }
        if (what == "rollback" || what == "rollback work") {
            out.push_back({ScriptStatement::Kind::Rollback, {}, at});
            return;
        }
        if (std::regex_match(what, kToolSettings)) return;
        if (std::regex_match(what, kRefused))
            throw ScriptError("línea " + std::to_string(at) + ": instrucción no admitida en un script de "
                              "actualización: " + sql.substr(0, 40), at);
        out.push_back({ScriptStatement::Kind::Sql, sql, at});
    };
    auto take = [&](size_t count, bool significant) {
        for (size_t k = 0; k < count && i < n; ++k, ++i) {
            const char c = text[i];
            if (c == '\n') ++line;
            if (significant && !std::isspace(static_cast<unsigned char>(c)) && startLine == 0) startLine = line;
            if (startLine != 0) raw += c;
            if (significant) bare += c;
        }
    };

    while (i < n) {
        const char c = text[i];
        if (text.compare(i, 2, "/*") == 0) {
            const int at = line;
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) throw ScriptError("línea " + std::to_string(at) + ": comentario sin cerrar", at);
            take(end + 2 - i, false);
            bare += ' ';
            continue;
        }
        if (text.compare(i, 2, "--") == 0) {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = n;
            take(end - i, false);
            continue;
        }
        if (c == '\'' || c == '"') {
            const int at = line;
            size_t k = i + 1;
            for (;;) {
                k = text.find(c, k);
                if (k == std::string::npos)
                    throw ScriptError("línea " + std::to_string(at) + ": texto entre comillas sin cerrar", at);
                if (k + 1 < n && text[k + 1] == c) {  // a doubled quote stands for itself
                    k += 2;
                    continue;
                }
                break;
            }
            take(k + 1 - i, true);
            continue;
        }
        if (text.compare(i, term.size(), term) == 0) {
            i += term.size();
            finish();
            continue;
        }
        take(1, true);
    }
    if (!lowerCollapsed(bare).empty())
        throw ScriptError("línea " + std::to_string(startLine) + ": falta el terminador \"" + term +
                              "\" al final del script",
                          startLine);
    return out;
}

int RunScript(Connection& conn, const std::string& text) {
    const std::vector<ScriptStatement> statements = SplitScript(text);
    std::optional<Transaction> tr;
    auto active = [&]() -> Transaction& {
        if (!tr || !tr->active()) tr.emplace(conn.begin());
        return *tr;
    };
    int count = 0;
    for (const ScriptStatement& st : statements) {
        try {
            switch (st.kind) {
            case ScriptStatement::Kind::Commit:
                if (tr && tr->active()) tr->commit();
                break;
            case ScriptStatement::Kind::Rollback:
                if (tr && tr->active()) tr->rollback();
                break;
            case ScriptStatement::Kind::Sql: {
                const std::string what = lowerCollapsed(st.sql);
                Transaction& t = active();
                if (startsWithWord(what, "select")) {
                    // A selectable procedure does its work row by row: read every row.
                    Statement s = t.prepare(st.sql);
                    s.open();
                    while (s.next()) {
                    }
                } else {
                    t.execute(st.sql);
                }
                if (isDefinition(what)) t.commit();
                ++count;
                break;
            }
            }
        } catch (const DbError& e) {
            if (tr && tr->active()) {
                try { tr->rollback(); } catch (...) {}
            }
            // The engine's message comes in lines ("Dynamic SQL Error", "-Table unknown", ...).
            std::string why = e.serverText();
            for (size_t p = why.find("\n-"); p != std::string::npos; p = why.find("\n-", p))
                why.replace(p, 2, " ");
            for (char& ch : why)
                if (ch == '\n') ch = ' ';
            throw ScriptError("línea " + std::to_string(st.line) + ": " + why, st.line);
        }
    }
    if (tr && tr->active()) {
        try {
            tr->commit();
        } catch (const DbError& e) {
            throw ScriptError("al confirmar el final del script: " + e.serverText(), 0);
        }
    }
    return count;
}

int RunScriptFile(Connection& conn, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("No se puede leer el script " + path, 0);
    std::stringstream text;
    text << in.rdbuf();
    return RunScript(conn, text.str());
}

} // namespace kesh::db
