#pragma once
// One harness for a benchmark and its references: each contender runs the
// same way (a whole process, or a call in this process), the contenders take
// turns, every run starts after its outputs were removed and the disks
// synced, and the results are medians with their minimum and maximum.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct RunResult {
    double seconds = 0.0;
    int64_t maxRssKiB = 0;  // peak resident memory of a child process
    bool ok = true;
};

// Starts argv[0] (a path, or a name looked up on PATH) with its arguments,
// no shell in between, and waits for it: wall time from the start to the
// reaped end, and the child's peak memory. Not ok unless it exits with 0.
RunResult RunProcess(const std::vector<std::string>& argv);
// Times a call in this process; not ok when it returns false.
RunResult RunInProcess(const std::function<bool()>& body);

// The path of this program, to start it again as a child.
std::string SelfPath();
// True when name is found on PATH.
bool HaveProgram(const std::string& name);

struct Stats {
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
};
Stats Summarise(std::vector<double> values);

struct Contender {
    Contender(std::string n, std::function<RunResult()> r, std::function<void()> p = {})
        : name(std::move(n)), run(std::move(r)), prepare(std::move(p))
    {
    }
    std::string name;
    std::function<RunResult()> run;
    // Removes what the last run left; runs untimed before every run.
    std::function<void()> prepare;

    std::vector<double> seconds;
    int64_t maxRssKiB = 0;
    bool failed = false;
    Stats stats;
};

// Each contender runs `runs` times, in turns: prepare, sync, run.
void RunAlternating(std::vector<Contender>& contenders, int runs);

// The table of contenders: median, min, max in seconds, and the rate of
// `bytes` at the median when it is not 0.
void PrintTable(const std::vector<Contender>& contenders, uint64_t bytes = 0);
// "goal: <text>  measured: <value>  met|MISSED"; returns met.
bool PrintGoal(const std::string& goal, const std::string& measured, bool met);

// Removes a folder's contents and makes it again, empty.
void EmptyFolder(const std::string& path);

}  // namespace bench
