#pragma once

#include <netdb.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/hosts_file.h"
#include "platform/sized_thread.h"
#include "scan/probe_result.h"

// The address list of one name lookup, freed with the system's own call.
struct AddressListDeleter {
    void operator()(addrinfo* list) const noexcept;
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// Name lookups that give up at a monotonic deadline (monotonicMillis): the
// system's resolver knows no time-out of ours, and with a name server that
// does not answer it blocks for several seconds per attempt.
//
// A literal address, and a name the hosts file answers, are looked up at once
// on the caller's thread. Any other name is looked up by one of a few threads
// of a small stack, one lookup per name at a time: callers asking for a name
// whose lookup is queued or running share it until their own deadlines, and a
// lookup that ends after them still frees its thread. Names whose last
// lookup outlived its callers take at most half the threads. A caller whose
// name got no thread within kSlotWaitMs (or its deadline) is told so
// (OwnLimit::LookupSlots), unless its name is one of those: then the name
// server's silence is what it met, and it fails as an unanswered lookup.
class NameLookups {
public:
    // The most lookup threads: each holds a socket for as long as a silent
    // name server keeps it (10-20 s), and a few answer hundreds of names a
    // second from a name server that answers.
    static constexpr unsigned kMaxLookupThreads = 16;
    // The C library's resolver with its name service modules stays far below.
    static constexpr std::size_t kLookupStackBytes = 256 * 1024;
    // How long a caller waits for its name's lookup to start. When every
    // thread is held by a name server that does not answer, a probe waiting
    // out its whole time-out would hold a probe worker that answering hosts
    // need; a slot of a name server that answers frees within this.
    static constexpr std::int64_t kSlotWaitMs = 1000;

    // The system's getaddrinfo by default (`service` may be null); it returns
    // a getaddrinfo code and leaves errno as the call left it.
    using Resolver =
        std::function<int(const std::string& host, const char* service, const addrinfo& hints, AddressList& out)>;
    using ThreadStarter = SizedThreadStarter;

    NameLookups(unsigned maxThreads = kMaxLookupThreads, Resolver resolver = {}, ThreadStarter starter = {},
                std::shared_ptr<HostsFile> hosts = std::make_shared<HostsFile>());
    // Joins the lookup threads: any lookup still running must be able to end.
    ~NameLookups();
    NameLookups(const NameLookups&) = delete;
    NameLookups& operator=(const NameLookups&) = delete;

    // The one instance the probes share; never destroyed, so a lookup that
    // is still running when the program ends cannot touch freed memory.
    static NameLookups& shared();

    // The addresses of `host` for `service` and `hints` found before the
    // deadline; empty on failure or when the deadline passed. `shortage`,
    // when given, tells whether it failed for want of this program's own
    // resources (a thread, a lookup slot, descriptors or memory).
    AddressList lookUp(const std::string& host, const std::string& service, const addrinfo& hints,
                       std::int64_t deadlineMs, OwnLimit* shortage = nullptr);

    // Lookup threads started now.
    unsigned threadCount();

private:
    struct Lookup;
    void threadLoop();
    // Starts one more thread when every thread is busy and the bound allows;
    // mutex held. False when none runs and the system gave none.
    bool makeRoom();

    const unsigned maxThreads;
    Resolver resolver;
    ThreadStarter starter;
    std::shared_ptr<HostsFile> hosts;

    std::mutex mutex;
    std::condition_variable work;
    bool stopping = false;
    std::vector<SizedThread> threads;
    unsigned idleThreads = 0;
    std::deque<std::shared_ptr<Lookup>> queue;
    // Lookups queued or running, by name and family.
    std::map<std::string, std::shared_ptr<Lookup>> byName;
    // Names whose last lookup outlived every caller, and how many of their
    // lookups run now.
    std::set<std::string> unanswered;
    unsigned slowRunning = 0;
};

// NameLookups::shared().lookUp.
AddressList lookUpBefore(const std::string& host, const std::string& service, const addrinfo& hints,
                         std::int64_t deadlineMs, OwnLimit* shortage = nullptr);
