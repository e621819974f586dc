// Adapter enumeration and one second's counter sampling with 1, 50 and 300
// interfaces: idle interfaces in a network namespace of the benchmark's own,
// with a sysfs of that namespace.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/network_adapter.h"
#include "core/traffic_rate.h"

namespace {

// Times adapter listing and counter reading against a private root folder with its own sysfs, so
// that the number of interfaces is known. The main function enters fresh network and mount
// namespaces once and records in a flag whether that worked; each benchmark then goes through
// prepare, which skips it without the namespace or else adds the interfaces still lacking.
// Interfaces are added but not taken away between runs, so the benchmarks depend on running in
// their registered order, with rising counts.
std::filesystem::path gRoot;
int gInterfaces = 0;
bool gReady = false;
// Dummy interfaces where the kernel has the driver, else ifb ones, which
// are just as idle.
std::string gKind = "dummy";

// Feeds all commands to one ip process on its standard input, which spares a process per
// interface. pclose waits for it to end, so on true the changes are in place.
bool runIpBatch(const std::string& commands)
{
    FILE* pipe = popen("ip -batch - >/dev/null 2>&1", "w");
    if (!pipe)
        return false;
    std::fwrite(commands.data(), 1, commands.size(), pipe);
    return pclose(pipe) == 0;
}

// Grows the namespace to `count` dummy interfaces, each up with an address.
bool ensureInterfaces(int count)
{
    std::string commands;
    // Starts at the number already made: going from 1 to 50 adds only tbd1 to tbd49, and asking
    // for the same count again sends no commands.
    for (int i = gInterfaces; i < count; ++i) {
        const std::string name = "tbd" + std::to_string(i);
        commands += "link add " + name + " type " + gKind + "\n";
        // Each interface gets a /24 of its own and both middle numbers stay within a byte: i = 299
        // gives 10.1.49.1.
        commands += "addr add 10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1/24 dev " +
                    name + "\n";
        commands += "link set " + name + " up\n";
    }
    if (!commands.empty() && !runIpBatch(commands))
        return false;
    gInterfaces = std::max(gInterfaces, count);
    return true;
}

bool enterNamespace()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/tb_adapters_bench_XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Set before the steps that may fail, so that main removes the folder after a failure too.
    gRoot = folder;
    // Making the mounts private keeps the sysfs mounted below from spreading back to the parent
    // namespace.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    std::filesystem::create_directories(gRoot / "sys");
    std::filesystem::create_directories(gRoot / "etc");
    std::filesystem::create_symlink("/proc", gRoot / "proc");
    if (FILE* resolv = std::fopen((gRoot / "etc/resolv.conf").c_str(), "w")) {
        std::fputs("nameserver 10.0.0.53\n", resolv);
        std::fclose(resolv);
    }
    // A sysfs shows the network namespace it was mounted from, so this must follow the unshare.
    if (mount("sysfs", (gRoot / "sys").c_str(), "sysfs", 0, nullptr) != 0)
        return false;
    if (!runIpBatch("link set lo up\n"))
        return false;
    // Adding and removing one interface tells whether the kernel offers the dummy type before
    // gKind is relied on.
    if (runIpBatch("link add tbprobe type dummy\nlink del tbprobe\n"))
        return true;
    gKind = "ifb";
    return runIpBatch("link add tbprobe type ifb\nlink del tbprobe\n");
}

bool prepare(benchmark::State& state, int count)
{
    if (!gReady) {
        state.SkipWithError("no network namespace of our own (needs root or a user namespace)");
        return false;
    }
    if (!ensureInterfaces(count)) {
        state.SkipWithError("the dummy interfaces could not be made");
        return false;
    }
    return true;
}

void BM_EnumerateAdapters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    if (!prepare(state, count))
        return;
    std::size_t listed = 0;
    for (auto _ : state) {
        auto adapters = enumerateAdapters(gRoot);
        listed = adapters.size();
        benchmark::DoNotOptimize(adapters.data());
    }
    // Too many is an error as well as too few: the timing would belong to another count.
    if (listed != static_cast<std::size_t>(count))
        state.SkipWithError("not every interface was listed");
    state.counters["adapters"] = static_cast<double>(listed);
}
BENCHMARK(BM_EnumerateAdapters)->Arg(1)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// What the monitors do once a second: read every adapter's counters and
// turn them into rates.
void BM_SampleAllAdapters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    if (!prepare(state, count))
        return;
    auto adapters = enumerateAdapters(gRoot);
    // The namespace may already hold more interfaces than this case asks for, 300 after the
    // enumeration runs; the surplus is cut off.
    if (adapters.size() > static_cast<std::size_t>(count))
        adapters.resize(static_cast<std::size_t>(count));
    std::vector<RateSampler> samplers(adapters.size());
    auto now = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The clock is made up and steps one second per pass, so the samplers see the spacing of
        // real use without the loop having to sleep.
        now += std::chrono::seconds(1);
        for (std::size_t i = 0; i < adapters.size(); ++i)
            samplers[i].sample(adapters[i].readCounters(gRoot), now);
    }
    for (const auto& sampler : samplers)
        if (!sampler.present()) {
            state.SkipWithError("a counter could not be read");
            break;
        }
    state.counters["adapters"] = static_cast<double>(adapters.size());
}
BENCHMARK(BM_SampleAllAdapters)->Arg(1)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes first because unshare moves the calling thread; threads and processes started later
    // inherit its namespaces.
    gReady = enterNamespace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gRoot.empty()) {
        // The sysfs is detached first, as remove_all would otherwise descend into the kernel's
        // files.
        umount2((gRoot / "sys").c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(gRoot, ignored);
    }
    return 0;
}
