// Every fuzz target once over each input of its checked-in corpus: the
// seeds, and the reproducers of what fuzzing found, stay regular tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The target list is included twice: here it declares the functions, below it fills the table. The
// weak initialiser has a null address when a target defines none.
#define CORVANE_FUZZ_TARGET(name)                                         \
    extern "C" int CorvaneFuzz_##name(const uint8_t* data, size_t size); \
    extern "C" int CorvaneFuzzInit_##name(int*, char***) __attribute__((weak));
#include "FuzzTargets.inc"
#undef CORVANE_FUZZ_TARGET

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
    int (*init)(int*, char***);
};

const Target kTargets[] = {
#define CORVANE_FUZZ_TARGET(name) {#name, CorvaneFuzz_##name, CorvaneFuzzInit_##name},
#include "FuzzTargets.inc"
#undef CORVANE_FUZZ_TARGET
};

class FuzzCorpusTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpusTest, EveryInputOfTheCorpusRunsThrough) {
    const char* source = std::getenv("CORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = fs::path(source) / "tests/fuzz/corpus" / GetParam().name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    // Runs once, before any input, and only for targets that have an initialiser.
    if (GetParam().init) {
        int argc = 0;
        char** argv = nullptr;
        GetParam().init(&argc, &argv);
    }
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    // An empty folder would otherwise pass without running anything.
    ASSERT_FALSE(inputs.empty()) << folder;
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
        // Names the input in a failure message, since all of them run within one test.
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(GetParam().run(bytes.data(), bytes.size()), 0);
    }
}

// Makes one test per target, named after it instead of numbered, so a single target can be picked
// by filter.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
