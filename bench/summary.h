// Collects what Google Benchmark measured and prints the benchmark's verdict
// lines: each figure beside the baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/common/options.h"

namespace bench {

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            // The best of the repetitions when there are some (the machine is shared:
            // the least disturbed run is the truest), else the one run.
            bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            // By function and arguments only: "BM_Frame/2", not its settings.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            if (best || (run.run_type == Run::RT_Iteration && !best_.count(name)))
                runs_[name] = run;
            if (best)
                best_[name] = true;
        }
        ConsoleReporter::ReportRuns(reports);
    }

    bool Has(const std::string& name) const { return runs_.count(name) != 0; }

    // Seconds of real time per iteration; 0 when the benchmark did not run.
    double Seconds(const std::string& name) const {
        auto found = runs_.find(name);
        if (found == runs_.end() || found->second.iterations == 0)
            return 0;
        const Run& run = found->second;
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    double Counter(const std::string& name, const std::string& counter) const {
        auto found = runs_.find(name);
        if (found == runs_.end())
            return 0;
        auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? 0 : static_cast<double>(value->second);
    }

private:
    std::map<std::string, Run> runs_;
    std::map<std::string, bool> best_;
};

// The smallest of the repetitions, for Benchmark::ComputeStatistics("min", ...).
inline double Least(const std::vector<double>& values) {
    double least = values.empty() ? 0 : values[0];
    for (double v : values) least = v < least ? v : least;
    return least;
}

// One line of the final table, for scripts/bench.sh to gather:
// @row measure|figure|baseline|ratio|target|verdict
inline void Row(const std::string& measure, const std::string& figure, const std::string& baseline,
                const std::string& ratio, const std::string& target, const std::string& verdict) {
    std::printf("@row %s|%s|%s|%s|%s|%s\n", measure.c_str(), figure.c_str(), baseline.c_str(), ratio.c_str(),
                target.c_str(), verdict.c_str());
}

inline std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline std::string Milliseconds(double seconds) {
    return Format("%.3f ms", seconds * 1e3);
}

// Runs every benchmark through the collector, then `verdict`.
template <typename Verdict>
int Main(int argc, char** argv, Verdict verdict) {
    // --help and --version as every program here has them; the rest is Google Benchmark's.
    const char* name = std::strrchr(argv[0], '/') != nullptr ? std::strrchr(argv[0], '/') + 1 : argv[0];
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: %s [--benchmark_OPTION=VALUE]...\n"
                "Runs the benchmarks and prints each figure beside its baseline.\n\n"
                "Options: those of Google Benchmark, such as --benchmark_filter=REGEX,\n"
                "--benchmark_repetitions=N and --benchmark_format=json; --version.\n",
                name);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, cli::Version());
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::fflush(stdout);
    verdict(collector);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
