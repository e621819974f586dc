#include "platform/bounded_lookup.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/socket_handle.h"

void AddressListDeleter::operator()(addrinfo* list) const noexcept
{
    if (list != nullptr)
        ::freeaddrinfo(list);
}

// One name's lookup, shared by every caller that asks for the name while it
// is queued or running. Guarded by NameLookups::mutex.
struct NameLookups::Lookup {
    std::string key;
    std::string host;
    addrinfo hints{};
    std::int64_t latestDeadline = 0;  // the last of its callers' deadlines
    unsigned waiting = 0;             // callers waiting for it now
    bool running = false;
    bool done = false;
    bool dropped = false;  // every caller had gone before a thread was free
    bool slow = false;     // counted in NameLookups::slowRunning
    int code = 0;
    int error = 0;
    AddressList result;
    std::condition_variable finished;
};

namespace {

int systemLookup(const std::string& host, const char* service, const addrinfo& hints, AddressList& out)
{
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), service, &hints, &list);
    if (rc == 0)
        out.reset(list);
    return rc;
}

// The limit a failed lookup ran into, if it was one of this program's own.
OwnLimit shortageOf(int code, int error)
{
    if (code == EAI_MEMORY)
        return OwnLimit::Memory;
    if (code == EAI_SYSTEM)
        return ownLimitOfErrno(error);
    return OwnLimit::None;
}

void report(OwnLimit* shortage, OwnLimit limit)
{
    if (shortage != nullptr)
        *shortage = limit;
}

addrinfo cleanHints(const addrinfo& hints)
{
    addrinfo clean{};
    clean.ai_flags = hints.ai_flags;
    clean.ai_family = hints.ai_family;
    clean.ai_socktype = hints.ai_socktype;
    clean.ai_protocol = hints.ai_protocol;
    return clean;
}

// The first address of a shared lookup, for the caller's service and hints.
AddressList forCaller(const addrinfo& first, const std::string& service, const addrinfo& hints, OwnLimit* shortage)
{
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(first.ai_addr, first.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    addrinfo numeric = cleanHints(hints);
    numeric.ai_family = first.ai_family;
    numeric.ai_flags |= AI_NUMERICHOST;
    AddressList out;
    const int rc = systemLookup(text, service.c_str(), numeric, out);
    if (rc != 0)
        report(shortage, shortageOf(rc, errno));
    return out;
}

} // namespace

NameLookups::NameLookups(unsigned maxThreads_, Resolver resolver_, ThreadStarter starter_,
                         std::shared_ptr<HostsFile> hosts_)
    : maxThreads(std::max(maxThreads_, 1u))
    , resolver(resolver_ ? std::move(resolver_) : Resolver(systemLookup))
    , starter(starter_ ? std::move(starter_) : ThreadStarter(startSizedThread))
    , hosts(std::move(hosts_))
{
}

NameLookups::~NameLookups()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    work.notify_all();
    threads.clear();  // joins them
}

NameLookups& NameLookups::shared()
{
    static NameLookups* const instance = new NameLookups();
    return *instance;
}

unsigned NameLookups::threadCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<unsigned>(threads.size());
}

bool NameLookups::makeRoom()
{
    if (idleThreads < queue.size() && threads.size() < maxThreads) {
        try {
            threads.push_back(starter(kLookupStackBytes, [this] { threadLoop(); }));
        } catch (const std::system_error&) {
            // The threads there are take the queue in turn.
        }
    }
    return !threads.empty();
}

void NameLookups::threadLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Names the name server left unanswered last time take at most half the
    // threads, so that names it answers keep the other half.
    const unsigned slowShare = std::max(maxThreads / 2, 1u);
    std::deque<std::shared_ptr<Lookup>>::iterator next;
    const auto ready = [&] {
        if (stopping)
            return true;
        next = std::find_if(queue.begin(), queue.end(), [&](const std::shared_ptr<Lookup>& l) {
            return l->waiting == 0 || slowRunning < slowShare || unanswered.count(l->key) == 0;
        });
        return next != queue.end();
    };
    for (;;) {
        ++idleThreads;
        work.wait(lock, ready);
        --idleThreads;
        if (stopping)
            return;
        const std::shared_ptr<Lookup> lookup = *next;
        queue.erase(next);
        if (lookup->waiting > 0 && lookup->latestDeadline > monotonicMillis()) {
            lookup->running = true;
            lookup->slow = unanswered.count(lookup->key) != 0;
            slowRunning += lookup->slow ? 1 : 0;
            lookup->finished.notify_all();
            lock.unlock();
            AddressList out;
            const int code = resolver(lookup->host, nullptr, lookup->hints, out);
            const int error = errno;
            lock.lock();
            lookup->code = code;
            lookup->error = error;
            lookup->result = std::move(out);
            if (lookup->slow) {
                --slowRunning;
                work.notify_all();  // a name held back may start now
            }
            if (lookup->waiting > 0 && code != EAI_AGAIN)
                unanswered.erase(lookup->key);  // answered in time for a caller
        } else {
            lookup->dropped = true;  // nobody waits for it any more
        }
        lookup->done = true;
        if (const auto it = byName.find(lookup->key); it != byName.end() && it->second == lookup)
            byName.erase(it);
        lookup->finished.notify_all();
    }
}

AddressList NameLookups::lookUp(const std::string& host, const std::string& service, const addrinfo& hints,
                                std::int64_t deadlineMs, OwnLimit* shortage)
{
    report(shortage, OwnLimit::None);
    addrinfo numeric = cleanHints(hints);
    numeric.ai_flags |= AI_NUMERICHOST;
    AddressList literal;
    if (systemLookup(host, service.c_str(), numeric, literal) == 0)
        return literal;

    if (monotonicMillis() >= deadlineMs)
        return {};
    // The hosts file answers without a name server: never queued behind one.
    if (hosts && hosts->answersAtOnce(host, hints.ai_family)) {
        AddressList out;
        const int code = resolver(host, service.c_str(), cleanHints(hints), out);
        if (code != 0)
            report(shortage, shortageOf(code, errno));
        return out;
    }

    std::unique_lock<std::mutex> lock(mutex);
    addrinfo shared{};
    shared.ai_family = hints.ai_family;
    shared.ai_flags = hints.ai_flags & ~(AI_NUMERICSERV | AI_NUMERICHOST);
    shared.ai_socktype = SOCK_STREAM;  // one entry per address
    const std::string key = host + '\n' + std::to_string(shared.ai_family) + '\n' + std::to_string(shared.ai_flags);
    std::shared_ptr<Lookup>& slot = byName[key];
    if (!slot) {
        slot = std::make_shared<Lookup>();
        slot->key = key;
        slot->host = host;
        slot->hints = shared;
        slot->latestDeadline = deadlineMs;
        queue.push_back(slot);
        if (!makeRoom()) {
            queue.pop_back();
            byName.erase(key);
            report(shortage, OwnLimit::Threads);
            return {};
        }
        work.notify_one();
    }
    const std::shared_ptr<Lookup> lookup = slot;
    lookup->latestDeadline = std::max(lookup->latestDeadline, deadlineMs);
    ++lookup->waiting;
    const auto until = [](std::int64_t at) {
        return std::chrono::milliseconds(std::max<std::int64_t>(at - monotonicMillis(), 0));
    };
    const std::int64_t slotDeadline = std::min(deadlineMs, monotonicMillis() + kSlotWaitMs);
    const bool started =
        lookup->finished.wait_for(lock, until(slotDeadline), [&] { return lookup->done || lookup->running; });
    const bool ended = started && lookup->finished.wait_for(lock, until(deadlineMs), [&] { return lookup->done; });
    --lookup->waiting;  // a queued lookup nobody waits for is dropped
    if (!ended && lookup->running && lookup->waiting == 0 && !lookup->slow) {
        // It outlived every caller: the name server holds this name.
        unanswered.insert(lookup->key);
        lookup->slow = true;
        ++slowRunning;
    }
    if (!ended || lookup->dropped) {
        // A name server that did not answer in time is the network's, and so
        // is a name held back because the name server left it unanswered last
        // time: recording nothing for it would keep a host whose name no
        // longer resolves looking as it was. Any other lookup that never had
        // a thread is ours.
        if (!lookup->running && unanswered.count(lookup->key) == 0)
            report(shortage, OwnLimit::LookupSlots);
        return {};
    }
    lock.unlock();
    // Done: the result is no longer written, and `lookup` keeps it alive.
    if (lookup->code != 0) {
        report(shortage, shortageOf(lookup->code, lookup->error));
        return {};
    }
    if (!lookup->result)
        return {};
    return forCaller(*lookup->result, service, hints, shortage);
}

AddressList lookUpBefore(const std::string& host, const std::string& service, const addrinfo& hints,
                         std::int64_t deadlineMs, OwnLimit* shortage)
{
    return NameLookups::shared().lookUp(host, service, hints, deadlineMs, shortage);
}
