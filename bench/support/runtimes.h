/*
 * A console reporter that also keeps the wall time per iteration of every run, for the
 * figures a benchmark program prints after all of its runs (ratios between runs, rates).
 *
 *     RunTimes times;
 *     benchmark::RunSpecifiedBenchmarks(&times);
 *     times.seconds("BM_Kernels/defects:64/threads:1/real_time")
 *
 * Only runs that did not fail are kept (no skipped runs); a run that is not kept has 0
 * seconds. With --benchmark_repetitions a run's time is the median of its repetitions
 * (the other aggregates are not kept), also with --benchmark_report_aggregates_only.
 * Google Benchmark reports from the thread that runs the benchmarks, so no lock is
 * needed; read the times after RunSpecifiedBenchmarks().
 */
#ifndef RUNTIMES_H
#define RUNTIMES_H

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

class RunTimes : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Wall seconds per iteration of the run of that name, 0.0 when there is none.
    double seconds(const std::string& name) const;

private:
    std::map<std::string, double> _seconds;
};

#endif // RUNTIMES_H
