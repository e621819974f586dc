#pragma once

// A database file with the schema and a long probe history, for the
// benchmarks that read or write over a million rows.

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/database_sql.h"

namespace benchhistory {

inline bool rawExec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s\n", message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Writes the schema and `rows` probes into the file at `path`: `hosts` hosts
// ("host<i><hostSuffix>") with `services` services each ("svc<j>", TCP/22),
// one probe per service a minute up to `now`, every 17th a time-out. The
// derived tables are left to the start-up backfill.
inline bool writeHistory(const std::string& path, int hosts, int services, std::int64_t rows, std::int64_t now,
                         const std::string& hostSuffix = "")
{
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return false;
    }
    const std::int64_t perStep = static_cast<std::int64_t>(hosts) * services;
    const std::int64_t base = now - rows / perStep * 60;
    const std::string h = std::to_string(hosts);
    const bool ok =
        rawExec(raw, dbsql::kSchema) &&
        rawExec(raw, "BEGIN; WITH RECURSIVE seq(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                         std::to_string(rows - 1) +
                         ") INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, "
                         "scanned_at, details) SELECT 'host' || (n % " + h + ") || '" + hostSuffix +
                         "', 'svc' || ((n / " + h + ") % " + std::to_string(services) +
                         "), 'TCP', 22, CASE WHEN n % 17 = 0 THEN 1 ELSE 0 END, "
                         "CASE WHEN n % 17 = 0 THEN -1 ELSE n % 200 END, " +
                         std::to_string(base) + " + (n / " + std::to_string(perStep) + ") * 60, '' FROM seq; COMMIT;");
    sqlite3_close(raw);
    return ok;
}

} // namespace benchhistory
