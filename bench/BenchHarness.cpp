/*
 * Runs benchmark contenders and reports them. A child process is spawned and reaped together with
 * its resource usage, a call in this process is only timed, and both end up as a RunResult.
 * RunAlternating gathers these results in the contenders and works out their stats after the last
 * round, so PrintTable and any ratio of medians need it to have run first.
 */
#include "bench/BenchHarness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

RunResult RunProcess(const std::vector<std::string>& argv)
{
    RunResult result;
    // posix_spawnp wants writable char pointers, so the strings are copied; the pointers reach
    // into args, which must stay unchanged until the spawn. argv must hold at least the program's
    // name.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, pointers.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
        result.ok = false;
        return result;
    }
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait with EINTR, and then it is simply repeated. wait4 gives the
    // usage of this one child, where getrusage would mix all children together.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = Since(start);
    result.maxRssKiB = usage.ru_maxrss;
    // A child ended by a signal has no exit code and counts as failed too.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.ok)
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    return result;
}

RunResult RunInProcess(const std::function<bool()>& body)
{
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    // No peak memory is measured here: maxRssKiB stays 0 and PrintTable leaves the figure out.
    result.ok = body();
    result.seconds = Since(start);
    return result;
}

std::string SelfPath()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

bool HaveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    // The last entry has no colon, so colon becomes the string's size and from ends one past it:
    // "/a:/b" is cut at 2 and 5, then from is 6 and the loop stops.
    while (from <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, colon - from);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        from = colon + 1;
    }
    return false;
}

Stats Summarise(std::vector<double> values)
{
    Stats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count takes the mean of the middle two: 1, 2, 4, 9 gives 3.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    s.min = values.front();
    s.max = values.back();
    return s;
}

void RunAlternating(std::vector<Contender>& contenders, int runs)
{
    // The rounds are the outer loop, so a machine that slows down over time weighs on every
    // contender and not just on the last.
    for (int r = 0; r < runs; ++r) {
        for (Contender& c : contenders) {
            if (c.prepare)
                c.prepare();
            ::sync();
            const RunResult result = c.run();
            c.seconds.push_back(result.seconds);
            c.maxRssKiB = std::max(c.maxRssKiB, result.maxRssKiB);
            // One failed run marks the contender for good, while its time still enters the stats.
            c.failed = c.failed || !result.ok;
        }
    }
    for (Contender& c : contenders)
        c.stats = Summarise(c.seconds);
}

void PrintTable(const std::vector<Contender>& contenders, uint64_t bytes)
{
    std::size_t width = 10;
    for (const Contender& c : contenders)
        width = std::max(width, c.name.size());
    std::printf("%-*s %9s %9s %9s %6s%s\n", static_cast<int>(width), "", "median s", "min s", "max s", "runs",
                bytes ? "  MB/s at median" : "");
    for (const Contender& c : contenders) {
        std::printf("%-*s %9.3f %9.3f %9.3f %6zu", static_cast<int>(width), c.name.c_str(), c.stats.median,
                    c.stats.min, c.stats.max, c.seconds.size());
        // Decimal megabytes: 512 MiB in a median of 0.5 s prints as 1074.
        if (bytes && c.stats.median > 0)
            std::printf("  %9.0f", static_cast<double>(bytes) / c.stats.median / 1e6);
        if (c.maxRssKiB > 0)
            std::printf("  peak %.1f MiB", static_cast<double>(c.maxRssKiB) / 1024.0);
        if (c.failed)
            std::printf("  FAILED");
        std::printf("\n");
    }
}

bool PrintGoal(const std::string& goal, const std::string& measured, bool met)
{
    std::printf("goal: %-58s measured: %-22s %s\n", goal.c_str(), measured.c_str(), met ? "met" : "MISSED");
    return met;
}

void EmptyFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
}

}  // namespace bench
