// A probe worker runs on a small stack: what the deepest thing it does (an
// HTTPS probe with its TLS handshake and certificate check, then the database
// write, the log line and the hand-off to the window) leaves untouched must
// hold that path twice more.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/database_manager.h"
#include "core/file_logger.h"
#include "core/logger.h"
#include "platform/http_test_servers.h"
#include "platform/sensor_posix.h"
#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"
#include "scan/scan_scheduler_support.h"
#include "support/core/scratch_folder.h"

using namespace probetest;
using namespace schedtest;

namespace {

constexpr unsigned char kPaint = 0xA5;

// The bounds of the calling thread's stack, without its guard page.
void stackBounds(unsigned char*& low, unsigned char*& top)
{
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    void* address = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    low = static_cast<unsigned char*>(address);
    top = low + size;
}

// The stack below the caller's frame (less a margin for this function's own
// frame) is filled with a pattern; a later look finds the lowest byte the
// thread wrote since. Outside the sanitizers' view: the bytes below the stack
// pointer are no object of the program.
__attribute__((noinline, no_sanitize("address"), no_sanitize("thread"))) unsigned char* paintBelowHere(
    unsigned char* low, unsigned char*& frame)
{
    frame = static_cast<unsigned char*>(__builtin_frame_address(0));
    unsigned char* end = frame - 1024;
    for (volatile unsigned char* p = low; p < end; ++p)
        *p = kPaint;
    return end;
}

// Bytes at the bottom of the stack still untouched since the paint.
__attribute__((noinline, no_sanitize("address"), no_sanitize("thread"))) std::size_t untouchedSincePaint(
    unsigned char* low, unsigned char* paintedEnd)
{
    volatile unsigned char* p = low;
    while (p < paintedEnd && *p == kPaint)
        ++p;
    return static_cast<std::size_t>(const_cast<unsigned char*>(p) - low);
}

// Forwards to the real prober; each call first notes how much of the worker's
// stack stayed untouched since the previous call (the previous probe, its
// database write, log line and hand-off, and the pick of this job), then
// paints it again. The thread's own storage may share the stack's block, so
// the depth counts from the first call's frame. One worker makes every call
// (no lock: a lock's own calls would write below the frame before the look),
// and the figures are read after it was joined.
class StackGaugeSensor : public RelaySensor {
public:
    explicit StackGaugeSensor(std::unique_ptr<Sensor> real) : real_(std::move(real)) {}

    std::size_t leastUntouched() const { return leastUntouched_; }
    // Bytes the thread went below the frame of its first call to the prober.
    std::size_t depthBelowFirstCall() const { return static_cast<std::size_t>(firstFrame_ - (low_ + leastUntouched_)); }
    std::size_t stackSize() const { return static_cast<std::size_t>(top_ - low_); }

private:
    Sensor& next() override
    {
        if (paintedEnd_ == nullptr)
            stackBounds(low_, top_);
        else
            leastUntouched_ = std::min(leastUntouched_, untouchedSincePaint(low_, paintedEnd_));
        unsigned char* frame = nullptr;
        paintedEnd_ = paintBelowHere(low_, frame);
        if (firstFrame_ == nullptr)
            firstFrame_ = frame;
        return *real_;
    }

    std::unique_ptr<Sensor> real_;
    unsigned char* low_ = nullptr;
    unsigned char* top_ = nullptr;
    unsigned char* paintedEnd_ = nullptr;
    unsigned char* firstFrame_ = nullptr;
    std::size_t leastUntouched_ = SIZE_MAX;
};

} // namespace

TEST(ProbeWorkerStack, LeavesRoomForTheDeepestPathTwiceMore)
{
    const Credential ca = makeCertificate("Tallowbrook Test CA", "", true, nullptr, 1);
    const Credential leaf = makeCertificate("localhost", "IP:127.0.0.1,DNS:localhost", false, &ca, 2);
    const Credential untrusted = makeCertificate("localhost", "IP:127.0.0.1,DNS:localhost", false, nullptr, 3);
    TlsServer trustedServer(leaf, statusLineReply("HTTP/1.1 200 OK"));
    TlsServer untrustedServer(untrusted, statusLineReply("HTTP/1.1 200 OK"));
    HttpServer httpServer(statusLineReply("HTTP/1.1 200 OK"));
    TcpServer tcpServer([](const Connection&) {});

    testsupport::ScratchFolder folder;
    gLogger.addSink(std::make_shared<FileLogger>(folder.file("tallowbrook.log")));
    auto db = std::make_shared<DatabaseManager>();
    ASSERT_TRUE(db->open(folder.file("tallowbrook.db")));
    ASSERT_TRUE(db->initialize());

    Target target;
    target.hostname = "127.0.0.1";
    target.services = {makeHttpsService("HTTPS", trustedServer.port(), 200),
                       makeHttpsService("HTTPS untrusted", untrustedServer.port(), 200),
                       makeHttpService("HTTP", httpServer.port(), 200),
                       Service("TCP", Protocol::TCP, tcpServer.port(), false),
                       Service("UDP", Protocol::UDP, closedPort(SOCK_DGRAM), false),
                       Service("last", Protocol::TCP, closedPort(), false)};  // its call measures the rest

    EventCounter frame;
    StackGaugeSensor* gauge = nullptr;
    ScanScheduler scheduler(nullptr, db, &frame);
    scheduler.setClock([] { return std::int64_t{1'000'000}; });
    scheduler.setTargetSource([&] { return std::vector<Target>{target}; });
    scheduler.setSensorFactory([&] {
        auto made = std::make_unique<StackGaugeSensor>(std::make_unique<SensorPosix>(toPem(ca.cert.get())));
        gauge = made.get();
        return std::unique_ptr<Sensor>(std::move(made));
    });
    scheduler.setAutomaticTicks(false);
    scheduler.setPoolLimits(1, 1, std::chrono::seconds(30));  // every job on the one worker, in order
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    scheduler.stop();

    const auto latest = db->loadLatestScanResults();
    ASSERT_EQ(latest.size(), target.services.size());
    for (const ScanResult& r : latest) {
        if (r.svcName == "HTTPS") {
            EXPECT_EQ(r.status, ScanStatus::Available) << "the handshake must have run to its end";
        } else if (r.svcName == "HTTPS untrusted") {
            EXPECT_EQ(r.status, ScanStatus::Error);
        }
    }
    ASSERT_NE(gauge, nullptr);
    const std::size_t depth = gauge->depthBelowFirstCall();
    const std::size_t untouched = gauge->leastUntouched();
    std::printf("probe worker stack: %zu bytes used below the first probe call, %zu of %zu bytes never touched\n",
                depth, untouched, gauge->stackSize());
    RecordProperty("deepestStackBytes", static_cast<int>(depth));
    EXPECT_GE(gauge->stackSize(), ScanScheduler::kWorkerStackBytes);
    EXPECT_GT(depth, 0u);
    EXPECT_GT(untouched, 2 * depth) << "what stays free must hold the deepest path twice more";
    db->close();
}
