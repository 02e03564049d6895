#pragma once
// The engine's service manager, reached from inside this process: for a local company the
// embedded engine that already holds the file answers, so nothing else ever opens it; for a
// company on a server ("host:path") the server's own service manager does the work there.

#include <string>
#include <vector>

namespace kesh::db {

// What the engine's online validation said about a company: it reads every table and index
// page of the user's tables and reports what it finds broken, while the company stays open.
struct ValidationResult {
    std::vector<std::string> lines;    // the engine's report, as written, timestamps removed
    std::vector<std::string> errors;   // the lines that report damage
    std::vector<std::string> skipped;  // tables it could not lock and therefore did not read
    int errorCount = 0;                // the errors the engine counted
    bool finished = false;             // the report reached its end
    bool clean() const { return finished && errorCount == 0 && errors.empty(); }
};

// Validates the company `dsn` through the service manager. Throws DbError when the service
// cannot run (no such file, wrong password, server down).
ValidationResult ValidateDatabase(const std::string& dsn);

// The service manager's name and the database's name on it for a company name:
// "/x/a.vrn" -> {"service_mgr", "/x/a.vrn"}; "host/3050:/x/a.vrn" -> {"host/3050:service_mgr",
// "/x/a.vrn"}; "inet://h:3050//x/a.vrn" -> {"inet://h:3050/service_mgr", "/x/a.vrn"}.
struct ServiceTarget {
    std::string service;
    std::string database;
};
ServiceTarget ServiceTargetOf(const std::string& dsn);

} // namespace kesh::db
