// The reads of DatabaseManager: targets, catalogue, history and statistics.
#include "core/database_manager.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "core/database_session.h"
#include "core/database_sql.h"
#include "core/logger.h"
#include "core/sql_statement.h"

namespace {

// Without exceptions: false for a text that is none of the five names.
bool parseProtocol(const std::string& text, Protocol& protocol)
{
    // The text must equal what protocolToString returns for a candidate, letter case included. A
    // protocol added to the enumeration must be added to this list too, or its stored rows are
    // skipped as unknown.
    for (Protocol candidate : {Protocol::ICMP, Protocol::TCP, Protocol::UDP, Protocol::HTTP, Protocol::HTTPS}) {
        if (text == protocolToString(candidate)) {
            protocol = candidate;
            return true;
        }
    }
    // `protocol` is left as the caller set it, so callers must test the return value before using
    // it.
    return false;
}

// Clamps instead of casting, because a cast would wrap: 3000000000 becomes 2147483647 here, where
// a plain cast would give a negative count.
std::int32_t saturate32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A stored number outside 0 to 65535 becomes port 0 rather than some other valid-looking port:
// 70000 gives 0, where a bare cast would give 4464.
std::uint16_t portFrom(std::int64_t value)
{
    if (value < 0 || value > 65535)
        return 0;
    return static_cast<std::uint16_t>(value);
}

ScanStatus statusFrom(std::int64_t value)
{
    // The check comes before the cast, so a stored 7 becomes Error instead of an enumeration value
    // that the callers don't expect. The upper bound has to follow the enumeration if that grows.
    if (value < 0 || value > 3)
        return ScanStatus::Error;
    return static_cast<ScanStatus>(value);
}

// Keeps a NULL column apart from a stored zero. With fallback -1 a latency of 0 ms stays 0, while
// a missing latency becomes -1.
std::int64_t int64OrDefault(const SqlStatement& statement, int column, std::int64_t fallback)
{
    return statement.isNull(column) ? fallback : statement.int64At(column);
}

// A service from a row of (name, protocol, port, expected status); none when
// the protocol text is unknown.
std::optional<Service> serviceFromRow(const SqlStatement& row, bool isDefault)
{
    // The starting value never reaches a result: it is either overwritten by the parse or dropped
    // with the early return.
    Protocol protocol = Protocol::ICMP;
    if (!parseProtocol(row.textAt(1), protocol))
        return std::nullopt;
    Service service(row.textAt(0), protocol, portFrom(row.int64At(2)), isDefault);
    service.httpExpectedStatus = saturate32(row.int64At(3));
    return service;
}

// A result from a row of (host, service, protocol, port, status, latency,
// time[, details]); false, logged, when the protocol text is unknown.
bool scanResultFromRow(const SqlStatement& row, bool withDetails, ScanResult& result)
{
    // The names are filled in before the protocol is checked so that the log line can say which
    // row was skipped. After a false return `result` is therefore half filled and must be
    // discarded, as both callers do.
    result.hostname = row.textAt(0);
    result.svcName = row.textAt(1);
    const std::string protocolText = row.textAt(2);
    if (!parseProtocol(protocolText, result.protocol)) {
        gLogger.log(LogLevels::Error, "Skipping scan result of '%s' / '%s': unknown protocol '%s'",
                    result.hostname.c_str(), result.svcName.c_str(), protocolText.c_str());
        return false;
    }
    result.port = portFrom(row.int64At(3));
    result.status = statusFrom(row.int64At(4));
    result.latencyMs = row.int64At(5);
    result.scannedAt = row.int64At(6);
    // Column 7 may be read only when the query selects it; the caller's flag has to match its SQL
    // text.
    if (withDetails)
        result.details = row.textAt(7);
    return true;
}

}  // namespace

// The reads of the thread that opened the database go through the read
// connection: that is the GUI thread, where the application opens it at
// start-up and every window reads, told apart without any window header.
// Other threads, and every thread while the read connection is missing,
// read on the write connection under `mutex`.
template <typename Result, typename Body>
Result DatabaseManager::read(Result closed, Body&& body)
{
    {
        // Held until `body` has returned, so another thread that takes this lock to close the read
        // connection waits for the read to finish. The mutex is not recursive and comes after
        // `mutex` in the lock order, so a body must neither call read() again nor take `mutex`.
        std::lock_guard<std::mutex> lock(readerMutex);
        if (reader.isOpen() && std::this_thread::get_id() == readerThread) {
            Session session(reader.handle(), reader.statements(), readErrorMessage, readErrorStamp, errorClock);
            // Spans the whole body, including reads that run several statements. Being declared
            // last it is destroyed first, while the session still exists and the lock is still
            // held.
            const ReadConnection::Snapshot snapshot(reader);
            return body(session);
        }
    }
    // The block above has ended and released readerMutex by now. Taking `mutex` while still
    // holding it would reverse the lock order and could deadlock with letGoOfMovedFile, which
    // takes readerMutex under `mutex`.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!db)
        return closed;
    Session session = writeSession();
    return body(session);
}

// Works in two passes: first the target rows, then the services and overrides of each target by
// host name. The inner block ends the first statement before the second pass starts its own.
std::vector<Target> DatabaseManager::loadTargets()
{
    return read(std::vector<Target>{}, [](Session& session) {
        std::vector<Target> targets;
        {
            SqlStatement statement = session.prepare(dbsql::kLoadTargets);
            if (!statement) {
                gLogger.log(LogLevels::Error, "Load targets prepare statement failed: %s", session.message());
                return targets;
            }
            while (statement.step() == SQLITE_ROW) {
                Target target;
                target.hostname = statement.textAt(0);
                target.ipAddress = statement.textAt(1);
                target.description = statement.textAt(2);
                target.enabled = statement.int64At(3) != 0;
                target.scanPeriod = saturate32(statement.int64At(4));
                target.alarmModeOverride = saturate32(statement.int64At(5));
                target.group = statement.textAt(6);
                targets.push_back(std::move(target));
            }
        }
        for (Target& target : targets) {
            SqlStatement services = session.prepare(dbsql::kLoadTargetServices);
            if (!services) {
                gLogger.log(LogLevels::Error, "Load target services prepare statement failed: %s",
                            session.message());
            } else {
                services.bindText(1, target.hostname);
                while (services.step() == SQLITE_ROW) {
                    // An unknown protocol costs the target this one service; the target and its
                    // other services are still loaded.
                    if (std::optional<Service> service = serviceFromRow(services, false))
                        target.addService(*service);
                    else
                        gLogger.log(LogLevels::Error,
                                    "Skipping service '%s' of target '%s': unknown protocol '%s'",
                                    services.textAt(0).c_str(), target.hostname.c_str(),
                                    services.textAt(1).c_str());
                }
            }
            // Ends this statement here rather than at the end of the loop pass, so it is no longer
            // in use while the overrides are read.
            services.release();

            SqlStatement overrides = session.prepare(dbsql::kLoadTargetOverrides);
            if (!overrides) {
                gLogger.log(LogLevels::Error, "Load target overrides prepare statement failed: %s",
                            session.message());
                continue;
            }
            overrides.bindText(1, target.hostname);
            while (overrides.step() == SQLITE_ROW)
                target.httpProbeOverrides[overrides.textAt(0)].expectedStatus = saturate32(overrides.int64At(1));
        }
        return targets;
    });
}

std::vector<Service> DatabaseManager::loadServices()
{
    return read(std::vector<Service>{}, [](Session& session) {
        std::vector<Service> services;
        SqlStatement statement = session.prepare(dbsql::kLoadServices);
        if (!statement)
            return services;
        while (statement.step() == SQLITE_ROW) {
            // Column 4 is the built-in flag, which the catalogue query supplies; the services of a
            // target are built with false instead.
            if (std::optional<Service> service = serviceFromRow(statement, statement.int64At(4) != 0))
                services.push_back(std::move(*service));
            else
                gLogger.log(LogLevels::Error, "Skipping catalogue service '%s': unknown protocol '%s'",
                            statement.textAt(0).c_str(), statement.textAt(1).c_str());
        }
        return services;
    });
}

std::vector<ScanResult> DatabaseManager::loadRecentScanResults(const std::string& hostname,
                                                               const std::string& svcName, int limit)
{
    return read(std::vector<ScanResult>{}, [&](Session& session) {
        std::vector<ScanResult> results;
        SqlStatement statement = session.prepare(dbsql::kRecentResults);
        if (!statement) {
            gLogger.log(LogLevels::Error, "Load recent scan results prepare statement failed: %s",
                        session.message());
            return results;
        }
        statement.bindText(1, hostname);
        statement.bindText(2, svcName);
        statement.bindInt(3, limit);
        // The reservation is capped, so a limit of 1000000 reserves 1000 entries and the vector
        // grows from there if needed. A limit of -1 must not get here: converted to size_t it
        // would be enormous and reserve would throw.
        if (limit > 0)
            results.reserve(static_cast<std::size_t>(std::min(limit, 1000)));
        while (statement.step() == SQLITE_ROW) {
            ScanResult result;
            // Skipped rows still count towards the query's limit, so fewer results than asked for
            // can come back although older ones exist.
            if (scanResultFromRow(statement, false, result))
                results.push_back(std::move(result));
        }
        return results;
    });
}

ServiceStats DatabaseManager::loadServiceStats(const std::string& hostname, const std::string& svcName,
                                               std::int64_t since)
{
    ServiceStats empty;
    // Set before the read so that the result carries the service name even when the database is
    // closed or the query fails.
    empty.svcName = svcName;
    return read(empty, [&](Session& session) {
        ServiceStats stats = empty;
        {
            // The choice made here must match the binding below: the third parameter is bound only
            // for the window query.
            SqlStatement statement = session.prepare(since > 0 ? dbsql::kStatsWindow : dbsql::kStatsAllTime);
            if (!statement) {
                gLogger.log(LogLevels::Error, "Load service stats prepare statement failed: %s",
                            session.message());
                return stats;
            }
            statement.bindText(1, hostname);
            statement.bindText(2, svcName);
            if (since > 0)
                statement.bindInt64(3, since);
            // A row is expected even when there are no probes, with NULL columns that turn into
            // the defaults below. Getting no row is therefore treated as a failure and recorded.
            if (statement.step() == SQLITE_ROW) {
                stats.total = saturate32(int64OrDefault(statement, 0, 0));
                stats.available = saturate32(int64OrDefault(statement, 1, 0));
                stats.timeouts = saturate32(int64OrDefault(statement, 2, 0));
                stats.refused = saturate32(int64OrDefault(statement, 3, 0));
                stats.errors = saturate32(int64OrDefault(statement, 4, 0));
                stats.latMinMs = int64OrDefault(statement, 5, -1);
                stats.latAvgMs = int64OrDefault(statement, 6, -1);
                stats.latMaxMs = int64OrDefault(statement, 7, -1);
                stats.lastAvailableAt = int64OrDefault(statement, 8, 0);
                stats.lastScannedAt = int64OrDefault(statement, 9, 0);
                stats.hasData = stats.total > 0;
            } else {
                session.recordError();
            }
        }
        // Without probes in the chosen period the current state is not looked up, and
        // currentStatus keeps its default.
        if (stats.hasData) {
            SqlStatement current = session.prepare(dbsql::kCurrentStatus);
            if (current) {
                current.bindText(1, hostname);
                current.bindText(2, svcName);
                if (current.step() == SQLITE_ROW)
                    stats.currentStatus = statusFrom(current.int64At(0));
            }
        }
        return stats;
    });
}

double DatabaseManager::loadHostUptime(const std::string& hostname, std::int64_t since)
{
    // The literal fixes Result as double. Written as -1 it would make Result an int, and an uptime
    // of 99.7 would come back as 99.
    return read(-1.0, [&](Session& session) {
        SqlStatement statement = session.prepare(since > 0 ? dbsql::kUptimeWindow : dbsql::kUptimeAllTime);
        if (!statement) {
            gLogger.log(LogLevels::Error, "Load host uptime prepare statement failed: %s", session.message());
            return -1.0;
        }
        statement.bindText(1, hostname);
        if (since > 0)
            statement.bindInt64(2, since);
        if (statement.step() != SQLITE_ROW) {
            session.recordError();
            return -1.0;
        }
        const std::int64_t total = int64OrDefault(statement, 0, 0);
        const std::int64_t available = int64OrDefault(statement, 1, 0);
        // Separates no data from a real zero: ten probes with none available give 0.0, no probes
        // give -1. It also keeps the division below from dividing by zero.
        if (total <= 0)
            return -1.0;
        // Converted before the arithmetic, because 997 / 1000 in integers would be 0; this way 997
        // of 1000 gives 99.7.
        return static_cast<double>(available) * 100.0 / static_cast<double>(total);
    });
}

std::vector<ScanResult> DatabaseManager::loadLatestScanResults()
{
    return read(std::vector<ScanResult>{}, [](Session& session) {
        std::vector<ScanResult> results;
        SqlStatement statement = session.prepare(dbsql::kLatestResults);
        if (!statement) {
            gLogger.log(LogLevels::Error, "Load latest scan results prepare statement failed: %s",
                        session.message());
            return results;
        }
        while (statement.step() == SQLITE_ROW) {
            ScanResult result;
            // Unlike the recent results, these rows carry the details text, so the flag is true
            // and column 7 is read.
            if (scanResultFromRow(statement, true, result))
                results.push_back(std::move(result));
        }
        return results;
    });
}
