// trevask-cli as a user runs it, each run a whole process: the default sweep (10 window lengths x
// 4 modes = 40 stimuli made, written with their recipes and scored, the table and both plots) of a
// 3-second spoken sentence at 22.05 kHz, budget 10 s on the 2-core machine; and `score` of two
// 3-second files (the sentence and its phase-only stimulus at 32 ms), budget well under 50 ms.
// The sentence is spoken by espeak-ng; without it the benchmark says so and stops. Each run's
// processor time (cpu_ms, user and system) is shown beside its wall-clock time, and a run of a
// process that does nothing (--version) shows what starting one costs.
//
//   bench_sweep
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("trevask-bench-sweep-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// Runs trevask-cli with args, its output and errors discarded; whether it succeeded.
bool RunCliProcess(const std::vector<std::string>& args)
{
    std::vector<std::string> all{TREVASK_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The processor time (user and system) of the children that ended so far, in milliseconds.
double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Each run's processor time beside its wall-clock time: on a loaded machine the two differ most.
class ChildCpu {
public:
    explicit ChildCpu(benchmark::State& state) : state(state), start(ChildrenCpuMs()) {}
    ~ChildCpu()
    {
        state.counters["cpu_ms"] = benchmark::Counter((ChildrenCpuMs() - start) / static_cast<double>(state.iterations()));
    }

private:
    benchmark::State& state;
    double start;
};

// A process that only starts and ends: what every run below pays before its work.
void BM_Startup(benchmark::State& state)
{
    ChildCpu cpu(state);
    for (auto _ : state)
        if (!RunCliProcess({"--version"}))
            state.SkipWithError("trevask-cli did not start");
}

void BM_DefaultSweep(benchmark::State& state)
{
    const std::string speech = (Folder() / "speech.wav").string();
    ChildCpu cpu(state);
    for (auto _ : state)
        if (!RunCliProcess({"sweep", speech, "-o", (Folder() / "sweep").string(), "--force"}))
            state.SkipWithError("the sweep failed");
    state.SetLabel("40 stimuli, 2 threads");
}

void BM_Score(benchmark::State& state)
{
    const std::string speech = (Folder() / "speech.wav").string();
    const std::string test = (Folder() / "sweep/stimuli/phase-unit-magnitude-hann-32ms.wav").string();
    ChildCpu cpu(state);
    for (auto _ : state)
        if (!RunCliProcess({"score", speech, test}))
            state.SkipWithError("the score failed");
}

} // namespace

BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_DefaultSweep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Score)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string say = "espeak-ng -s 260 -w '" + (Folder() / "speech.wav").string() +
                            "' 'The birch canoe slid on the smooth planks. Glue the sheet to the dark blue "
                            "background.'";
    if (std::system(say.c_str()) != 0) {
        std::fprintf(stderr, "bench_sweep needs espeak-ng to speak its sentence\n");
        return 1;
    }
    // The stimulus that score compares comes from a first sweep.
    if (!RunCliProcess({"sweep", (Folder() / "speech.wav").string(), "-o", (Folder() / "sweep").string(), "--force"})) {
        std::fprintf(stderr, "the first sweep failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Folder());
    return 0;
}
