#include "platform/sized_thread.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>
#include <utility>

namespace {

void* runBody(void* raw)
{
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
    (*body)();
    return nullptr;
}

std::size_t roundedStackSize(std::size_t requested)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageBytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
    return (size + pageBytes - 1) / pageBytes * pageBytes;
}

} // namespace

SizedThread::SizedThread(std::size_t stackBytes, std::function<void()> body)
{
    pthread_attr_t attributes;
    if (const int rc = ::pthread_attr_init(&attributes); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    int rc = ::pthread_attr_setstacksize(&attributes, roundedStackSize(stackBytes));
    if (rc == 0)
        rc = ::pthread_create(&handle, &attributes, runBody, owned.get());
    ::pthread_attr_destroy(&attributes);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_create");
    owned.release();  // the thread owns its body now
    started = true;
}

SizedThread::~SizedThread()
{
    if (started)
        join();
}

SizedThread::SizedThread(SizedThread&& other) noexcept
    : handle(other.handle)
    , started(std::exchange(other.started, false))
{
}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept
{
    if (this != &other) {
        if (started)
            join();
        handle = other.handle;
        started = std::exchange(other.started, false);
    }
    return *this;
}

void SizedThread::join()
{
    if (!started)
        return;
    ::pthread_join(handle, nullptr);
    started = false;
}

SizedThread startSizedThread(std::size_t stackBytes, std::function<void()> body)
{
    return SizedThread(stackBytes, std::move(body));
}
