#pragma once
// The console table, then one line per asked-for ratio of two benchmarks' times (the
// median when repetitions are asked for), so each program states its cost against the
// bare library doing the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace bench {

struct RatioLine {
  std::string label;
  std::string numerator, denominator;  // benchmark function names
  int decimals = 1;
  std::string suffix = "x";
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioLine> lines) : lines_(std::move(lines)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times_[r.run_name.function_name] = r.GetAdjustedRealTime() * Scale(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioLine& l : lines_) {
      auto x = times_.find(l.numerator), y = times_.find(l.denominator);
      if (x == times_.end() || y == times_.end() || !(y->second > 0)) continue;
      std::printf("%s: %.*f%s\n", l.label.c_str(), l.decimals, x->second / y->second, l.suffix.c_str());
    }
  }

 private:
  // Benchmarks of one ratio may report in different units: compare in nanoseconds.
  static double Scale(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::vector<RatioLine> lines_;
  std::map<std::string, double> times_;
};

// The whole main of a bench program that ends with ratio lines.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioLine> lines) {
  engine::log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(lines));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
