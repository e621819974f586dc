// A process that records scan results until it is killed: the crash-safety
// test starts it, reads what it reports and kills it at a random moment.
//
//   tb_result_recorder DATABASE FIRST-TIMESTAMP
//
// Probes loopback servers of its own through the real prober and scheduler,
// with a clock that jumps a scan period per tick. Every result the scheduler
// hands over has been through the database already; each is reported as one
// line "R <host> <service> <scanned-at>" on standard output, once the
// window's read of it has found it in the database.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "core/database_manager.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "scan/scan_scheduler.h"
#include "scan/sensor.h"

namespace {

void writeAll(const std::string& text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data() + offset, text.size() - offset);
        if (written <= 0)
            std::_Exit(3);
        offset += static_cast<std::size_t>(written);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE FIRST-TIMESTAMP\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    const std::string path = argv[1];
    std::atomic<std::int64_t> now{std::atoll(argv[2])};

    // One answering server per host address: it serves the TCP and the HTTP
    // service alike. The third service is a closed port.
    constexpr int kHosts = 6;
    std::vector<std::unique_ptr<probetest::TcpServer>> servers;
    std::vector<Target> targets;
    for (int i = 0; i < kHosts; ++i) {
        const std::string address = "127.0.0." + std::to_string(i + 1);
        servers.push_back(std::make_unique<probetest::TcpServer>(
            [](const probetest::Connection& c) { c.sendText("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); }, 64,
            address.c_str()));
        Target target;
        target.hostname = address;
        target.description = "recorder host " + std::to_string(i);
        target.addService(Service("Open", Protocol::TCP, servers.back()->port(), false));
        target.addService(makeHttpService("Web", servers.back()->port(), 200));
        target.addService(Service("Closed", Protocol::TCP, 1, false));
        targets.push_back(target);
    }

    auto database = std::make_shared<DatabaseManager>();
    if (!database->open(path) || !database->initialize())
        return 4;
    for (const Target& target : targets)
        if (!database->saveTarget(target))
            return 5;
    writeAll("OPEN\n");

    ScanScheduler scheduler(nullptr, database, nullptr);
    scheduler.setClock([&now] { return now.load(); });
    scheduler.setTargetSource([&targets] { return targets; });
    scheduler.setAutomaticTicks(false);
    scheduler.start();
    for (unsigned round = 0;; ++round) {
        scheduler.tick();
        now += 60;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string report;
        for (const ScanResult& result : scheduler.takeResults()) {
            // The window's reads run on this thread, the one that opened the
            // database: a result handed over is already there for them.
            const std::vector<ScanResult> newest = database->loadRecentScanResults(result.hostname, result.svcName, 1);
            if (newest.empty() || newest[0].scannedAt < result.scannedAt) {
                std::fprintf(stderr, "a result handed over is not in the database yet\n");
                std::_Exit(6);
            }
            report += "R " + result.hostname + " " + result.svcName + " " + std::to_string(result.scannedAt) + "\n";
        }
        writeAll(report);
        database->loadHostUptime(targets[round % kHosts].hostname, now - 86400);
        // Other writers of the program run beside the recordings.
        if (round % 16 == 0) {
            Target& changed = targets[round / 16 % kHosts];
            changed.description = "recorder round " + std::to_string(round);
            database->saveTarget(changed);
        }
    }
}
