#include "bench/support/runtimes.h"

void RunTimes::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        // The median of repeated runs comes after them and stands for them all.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Iteration || median)
            _seconds[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double RunTimes::seconds(const std::string& name) const
{
    const auto it = _seconds.find(name);
    return it == _seconds.end() ? 0.0 : it->second;
}
