#include "bench/support/runtimes.h"

void RunTimes::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            _seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
}

double RunTimes::seconds(const std::string& name) const
{
    const auto it = _seconds.find(name);
    return it == _seconds.end() ? 0.0 : it->second;
}
