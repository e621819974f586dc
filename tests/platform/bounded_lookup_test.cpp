// Name lookups end with the probe's time-out even when the name server never
// answers (see silent_name_server.h), one lookup per name at a time on a
// bounded set of threads, with the hosts file answered at once.
#include "platform/bounded_lookup.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sensor_posix.h"
#include "platform/socket_handle.h"
#include "support/core/scratch_folder.h"
#include "support/core/silent_name_server.h"

namespace {

constexpr int kTimeoutMs = 800;
constexpr int kSlackMs = 1500;  // far below the resolver's own 5 s per attempt
const char* const kName = testsupport::kSilentlyResolvedName;

}  // namespace

TEST(BoundedLookupTest, ALiteralAddressIsAnsweredWithoutTheResolver)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    const AddressList list = lookUpBefore("127.0.0.1", "80", hints, monotonicMillis());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ai_family, AF_INET);
}

TEST(BoundedLookupTest, APassedDeadlineOrAnUnknownNameGivesNothing)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    EXPECT_FALSE(lookUpBefore("localhost", "80", hints, monotonicMillis() - 1));
    EXPECT_FALSE(lookUpBefore("no-such-host.invalid", "80", hints, monotonicMillis() + 2000));
    EXPECT_TRUE(lookUpBefore("localhost", "80", hints, monotonicMillis() + 5000));
}

// Every protocol's probe of a name that the silent server should answer ends
// at its time-out with the failed-resolution result, instead of the
// resolver's ten seconds.
TEST(BoundedLookupTest, ProbesOfEveryProtocolEndAtTheirTimeOutWhenTheNameServerIsSilent)
{
    testsupport::ScratchFolder folder;
    const auto run = testsupport::runWithSilentNameServer(folder.file(""), [] {
        SensorPosix sensor;
        int failures = 0;
        const auto check = [&](const char* protocol, auto probe) {
            const std::int64_t start = monotonicMillis();
            const ProbeResult result = probe();
            const std::int64_t elapsed = monotonicMillis() - start;
            if (result.status != ScanStatus::Error || result.latencyMs != -1 || elapsed > kTimeoutMs + kSlackMs) {
                std::fprintf(stderr, "%s: status %d, latency %lld, %lld ms\n", protocol,
                             static_cast<int>(result.status), static_cast<long long>(result.latencyMs),
                             static_cast<long long>(elapsed));
                ++failures;
            }
        };
        check("ICMP", [&] { return sensor.probeIcmp(kName, kTimeoutMs); });
        check("TCP", [&] { return sensor.probeTcp(kName, 80, kTimeoutMs); });
        check("UDP", [&] { return sensor.probeUdp(kName, 53, kTimeoutMs); });
        check("HTTP", [&] { return sensor.probeHttp(kName, 80, 200, kTimeoutMs); });
        check("HTTPS", [&] { return sensor.probeHttps(kName, 443, 200, kTimeoutMs); });
        return failures;
    });
    if (run == testsupport::SilentNameServerRun::Skipped)
        GTEST_SKIP() << "no private mount namespace or port 53 here (see the child's output)";
    EXPECT_EQ(run, testsupport::SilentNameServerRun::Passed) << "a probe outlived its time-out (see the child's output)";
}

namespace {

// A resolver that answers every name with 127.0.0.1, after the gate of the
// name is opened; it counts its calls and how many run at once.
class GatedResolver {
public:
    int resolve(const std::string& host, const char* service, const addrinfo& hints, AddressList& out)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls[host];
        mostAtOnce = std::max(mostAtOnce, ++running);
        changed.notify_all();
        changed.wait(lock, [&] { return open.count(host) != 0 || allOpen; });
        --running;
        changed.notify_all();
        lock.unlock();
        addrinfo numeric = hints;
        numeric.ai_flags |= AI_NUMERICHOST;
        addrinfo* list = nullptr;
        const int rc = ::getaddrinfo("127.0.0.1", service, &numeric, &list);
        if (rc == 0)
            out.reset(list);
        return rc;
    }
    NameLookups::Resolver seam()
    {
        return [this](const std::string& h, const char* s, const addrinfo& a, AddressList& o) {
            return resolve(h, s, a, o);
        };
    }
    void openGate(const std::string& host)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open.insert(host);
        changed.notify_all();
    }
    void closeGate(const std::string& host)
    {
        std::lock_guard<std::mutex> lock(mutex);
        open.erase(host);
    }
    void openAll()
    {
        std::lock_guard<std::mutex> lock(mutex);
        allOpen = true;
        changed.notify_all();
    }
    int callsFor(const std::string& host)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls[host];
    }
    bool waitForRunning(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == count; });
    }
    int most()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mostAtOnce;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> open;
    bool allOpen = false;
    std::map<std::string, int> calls;
    int running = 0;
    int mostAtOnce = 0;
};

addrinfo streamHints()
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    return hints;
}

std::uint16_t portOf(const AddressList& list)
{
    return ntohs(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_port);
}

struct Answer {
    bool found = false;
    std::uint16_t port = 0;
    OwnLimit shortage = OwnLimit::None;
};

Answer ask(NameLookups& lookups, const std::string& host, const std::string& port, int withinMs)
{
    Answer answer;
    const AddressList list = lookups.lookUp(host, port, streamHints(), monotonicMillis() + withinMs, &answer.shortage);
    answer.found = static_cast<bool>(list);
    answer.port = list ? portOf(list) : 0;
    return answer;
}

// A hosts file and a name service switch of the test's own.
std::shared_ptr<HostsFile> hostsFile(const testsupport::ScratchFolder& folder, const std::string& hosts,
                                     const std::string& nsswitch)
{
    std::ofstream(folder.file("hosts")) << hosts;
    std::ofstream(folder.file("nsswitch.conf")) << nsswitch;
    return std::make_shared<HostsFile>(folder.file("hosts"), folder.file("nsswitch.conf"));
}

} // namespace

// Three probes of one host (three services) while its name is being looked
// up share that one lookup, and each gets its own port.
TEST(NameLookupsTest, ProbesOfOneNameShareOneLookup)
{
    GatedResolver resolver;
    NameLookups lookups(4, resolver.seam(), {}, nullptr);
    std::vector<std::future<Answer>> probes;
    for (const char* port : {"80", "443", "53"})
        probes.push_back(std::async(std::launch::async, [&, port] { return ask(lookups, "one.test", port, 10'000); }));
    ASSERT_TRUE(resolver.waitForRunning(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the other two join the lookup
    resolver.openGate("one.test");
    std::set<std::uint16_t> ports;
    for (auto& probe : probes) {
        const Answer answer = probe.get();
        EXPECT_TRUE(answer.found);
        ports.insert(answer.port);
    }
    EXPECT_EQ(ports, (std::set<std::uint16_t>{80, 443, 53}));
    EXPECT_EQ(resolver.callsFor("one.test"), 1);
    EXPECT_EQ(lookups.threadCount(), 1u);
}

// However many names wait, no more lookups run than the bound; a name that
// had a thread but no answer failed for the network's sake, one that never
// had a thread for want of our own slots.
TEST(NameLookupsTest, TheBoundHoldsAndNamesBeyondItAreTold)
{
    constexpr int kBound = 2;
    GatedResolver resolver;
    NameLookups lookups(kBound, resolver.seam(), {}, nullptr);
    std::vector<std::future<Answer>> probes;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "name" + std::to_string(i) + ".test";
        probes.push_back(std::async(std::launch::async, [&, name] { return ask(lookups, name, "80", 600); }));
    }
    int slotsShort = 0, unanswered = 0;
    for (auto& probe : probes) {
        const Answer answer = probe.get();
        EXPECT_FALSE(answer.found);
        slotsShort += answer.shortage == OwnLimit::LookupSlots ? 1 : 0;
        unanswered += answer.shortage == OwnLimit::None ? 1 : 0;
    }
    EXPECT_EQ(resolver.most(), kBound);
    EXPECT_EQ(lookups.threadCount(), static_cast<unsigned>(kBound));
    EXPECT_EQ(unanswered, kBound);
    EXPECT_EQ(slotsShort, 6 - kBound);
    resolver.openAll();
}

// A lookup that the name server holds past its probe's deadline keeps its
// slot until it ends, then frees it for the next name. A caller whose name
// finds no slot gives up long before its own deadline, and a queued lookup
// whose callers all gave up is never made.
TEST(NameLookupsTest, ALookupEndingAfterItsProbesDeadlineFreesItsSlot)
{
    GatedResolver resolver;
    NameLookups lookups(1, resolver.seam(), {}, nullptr);
    const Answer slow = ask(lookups, "slow.test", "80", 200);
    EXPECT_FALSE(slow.found);
    EXPECT_EQ(slow.shortage, OwnLimit::None) << "the name server's, not ours";

    const std::int64_t asked = monotonicMillis();
    EXPECT_EQ(ask(lookups, "gone.test", "80", 60'000).shortage, OwnLimit::LookupSlots);
    EXPECT_LT(monotonicMillis() - asked, 30'000) << "waited for a slot as long as for an answer";

    resolver.openAll();
    const Answer next = ask(lookups, "next.test", "80", 10'000);
    EXPECT_TRUE(next.found);
    EXPECT_EQ(next.port, 80);
    EXPECT_EQ(resolver.callsFor("slow.test"), 1);
    EXPECT_EQ(resolver.callsFor("gone.test"), 0);
    EXPECT_EQ(lookups.threadCount(), 1u);
}

// Names whose lookups outlived their callers take at most half the threads:
// a name the name server answers finds a thread while they wait, and one of
// them held back fails as the name server's failure, not for want of ours.
TEST(NameLookupsTest, NamesTheNameServerHoldsLeaveThreadsForTheOthers)
{
    GatedResolver resolver;
    NameLookups lookups(2, resolver.seam(), {}, nullptr);
    // The first round: both names hold a thread past their callers' deadlines.
    const auto both = [&](int withinMs) {
        auto first = std::async(std::launch::async, [&] { return ask(lookups, "held1.test", "80", withinMs); });
        EXPECT_TRUE(resolver.waitForRunning(1));
        auto second = std::async(std::launch::async, [&] { return ask(lookups, "held2.test", "80", withinMs); });
        return std::make_pair(first.get(), second.get());
    };
    both(200);
    resolver.openGate("held1.test");  // the late answers reach nobody
    resolver.openGate("held2.test");
    ASSERT_TRUE(resolver.waitForRunning(0));
    resolver.closeGate("held1.test");
    resolver.closeGate("held2.test");

    // The next round: only one of them may take a thread, so a third name,
    // asked while both are waiting, is looked up at once.
    resolver.openGate("answered.test");
    auto round = std::async(std::launch::async, [&] { return both(2000); });
    ASSERT_TRUE(resolver.waitForRunning(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the second is queued
    const Answer answered = ask(lookups, "answered.test", "80", 2000);
    EXPECT_TRUE(answered.found);
    EXPECT_EQ(answered.shortage, OwnLimit::None);
    const auto [held1, held2] = round.get();
    EXPECT_EQ(held1.shortage, OwnLimit::None) << "the one it held had a thread";
    EXPECT_FALSE(held2.found);
    EXPECT_EQ(held2.shortage, OwnLimit::None)
        << "the other, held back for the name server's silence, failed as the name server's";
    EXPECT_EQ(resolver.callsFor("held2.test"), 1);
    resolver.openAll();
}

// A name the hosts file answers is looked up at once on the caller's thread,
// however long the name server holds every lookup slot; unless the name
// service switch asks the name server first.
TEST(NameLookupsTest, NamesOfTheHostsFileNeverWaitBehindTheNameServer)
{
    struct Case {
        const char* name;
        const char* nsswitch;
        bool atOnce;
    };
    const Case cases[] = {
        {"files first", "hosts:          files dns\n", true},
        {"files first, with mDNS", "# comment\nhosts: files mdns4_minimal [NOTFOUND=return] dns\n", true},
        {"name server first", "hosts: dns files\n", false},
        {"no hosts line", "passwd: files\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFolder folder;
        GatedResolver resolver;
        NameLookups lookups(1, resolver.seam(), {},
                            hostsFile(folder, "127.0.0.1 localhost\n127.0.0.9 fast.test\n", c.nsswitch));
        resolver.openGate("fast.test");  // the hosts file answers it at once
        EXPECT_FALSE(ask(lookups, "silent.test", "80", 100).found);  // holds the one slot
        const Answer fast = ask(lookups, "fast.test", "443", 300);
        EXPECT_EQ(fast.found, c.atOnce);
        EXPECT_EQ(fast.shortage, c.atOnce ? OwnLimit::None : OwnLimit::LookupSlots);
        if (c.atOnce) {
            EXPECT_EQ(fast.port, 443);
        }
        resolver.openAll();
    }
}

TEST(HostsFileTest, AnswersTheNamesItHoldsForTheirFamily)
{
    testsupport::ScratchFolder folder;
    const auto hosts = hostsFile(folder,
                                 "# comment\n127.0.0.1\tlocalhost\n::1 localhost ip6-localhost\n"
                                 "10.0.0.5 Printer.Lan printer # office\n fe80::1 six.lan\n",
                                 "hosts: files dns\n");
    struct Case {
        const char* name;
        int family;
        bool answered;
    };
    const Case cases[] = {
        {"localhost", AF_INET, true},       {"ip6-localhost", AF_INET, false}, {"ip6-localhost", AF_INET6, true},
        {"printer.lan", AF_INET, true},     {"PRINTER", AF_UNSPEC, true},      {"six.lan", AF_INET, false},
        {"six.lan", AF_UNSPEC, true},       {"office", AF_INET, false},        {"other.lan", AF_UNSPEC, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hosts->answersAtOnce(c.name, c.family), c.answered) << c.name << " family " << c.family;

    // A changed file is read again.
    std::ofstream(folder.file("hosts")) << "10.0.0.6 other.lan with-a-longer-line\n";
    EXPECT_TRUE(hosts->answersAtOnce("other.lan", AF_INET));
    EXPECT_FALSE(hosts->answersAtOnce("printer.lan", AF_INET));
}

// Without a thread for the lookup the caller is told it was the program's
// own limit, not the name's.
TEST(NameLookupsTest, NoThreadForALookupIsTheProgramsOwnLimit)
{
    GatedResolver resolver;
    resolver.openAll();
    NameLookups lookups(
        4, resolver.seam(),
        [](std::size_t, std::function<void()>) -> SizedThread {
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
        },
        nullptr);
    const Answer answer = ask(lookups, "any.test", "80", 1000);
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.shortage, OwnLimit::Threads);
    EXPECT_EQ(resolver.callsFor("any.test"), 0);
}
