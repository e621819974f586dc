#include "platform/bounded_lookup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/socket_handle.h"

void AddressListDeleter::operator()(addrinfo* list) const noexcept
{
    if (list != nullptr)
        ::freeaddrinfo(list);
}

namespace {

// Shared by the waiting probe and the lookup thread; whichever lets go last
// frees it, so a lookup that outlives its probe writes into live memory.
struct PendingLookup {
    std::string host;
    std::string service;
    addrinfo hints{};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    AddressList result;
};

AddressList lookUpNow(const char* host, const char* service, const addrinfo& hints)
{
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host, service, &hints, &list);
    AddressList owned(list);
    if (rc != 0)
        owned.reset();
    return owned;
}

}  // namespace

AddressList lookUpBefore(const std::string& host, const std::string& service, const addrinfo& hints,
                         std::int64_t deadlineMs)
{
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    if (AddressList literal = lookUpNow(host.c_str(), service.c_str(), numeric))
        return literal;
    if (monotonicMillis() >= deadlineMs)
        return {};

    auto pending = std::make_shared<PendingLookup>();
    pending->host = host;
    pending->service = service;
    pending->hints = hints;
    pending->hints.ai_addr = nullptr;
    pending->hints.ai_canonname = nullptr;
    pending->hints.ai_next = nullptr;
    try {
        std::thread([pending] {
            AddressList list = lookUpNow(pending->host.c_str(), pending->service.c_str(), pending->hints);
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->result = std::move(list);
            pending->done = true;
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {};  // no thread to be had: treated like a failed lookup
    }

    std::unique_lock<std::mutex> lock(pending->mutex);
    const auto left = std::chrono::milliseconds(deadlineMs - monotonicMillis());
    if (!pending->finished.wait_for(lock, left, [&] { return pending->done; }))
        return {};
    return std::move(pending->result);
}
