/*
 * Keeps each benchmark's fastest and median time as the library reports its runs, then divides
 * pairs of them to judge a fixed table of goals. ReportRuns fills two maps keyed by run name and
 * passes the runs on to the console; PrintGoals reads the maps, so it belongs after the run. The
 * fastest times decide whether a goal is met, and the medians are only printed beside them.
 */
#include "GoalReport.h"

#include <algorithm>
#include <cstdio>

namespace {

struct Goal {
    const char* what;
    // Both names must equal the registered run names, as they are the keys looked up in the maps.
    const char* measured;
    const char* anchor;
    // The largest ratio of measured to anchor that still meets the goal.
    double atMost;
};

const Goal kGoals[] = {
    {"end to end vs libyuv convert + scale", "e2e/kelvaro", "e2e/libyuv", 0.4},
    {"end to end vs memcpy of the output", "e2e/kelvaro", "floor/memcpy_output", 3.5},
    {"I420 -> BGR vs libyuv I420ToRGB24", "convert/kelvaro", "convert/libyuv", 1.0},
    {"enlarge to 800 x 600 vs libyuv bilinear", "scale800/kelvaro", "scale800/libyuv", 0.5},
    {"enlarge to 1024 x 768 vs libyuv bilinear", "scale1024/kelvaro", "scale1024/libyuv", 0.5},
    {"enlarge to 1280 x 960 vs libyuv bilinear", "scale1280/kelvaro", "scale1280/libyuv", 0.5},
    {"portable end to end vs libyuv", "e2e/kelvaro_portable", "e2e/libyuv", 4.0},
};

}  // namespace

double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// Aggregates where there are repetitions, else the single run as both.
void GoalReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // The time comes in the run's own unit; dividing by the units per second gives seconds, so
        // 2.5 ms becomes 0.0025 s and then 2,500,000 ns.
        const double nanoseconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        const std::string name = run.run_name.str();
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
            m_fastest[name] = nanoseconds;
        } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            m_median[name] = nanoseconds;
        } else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
            m_fastest[name] = nanoseconds;
            m_median[name] = nanoseconds;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void GoalReporter::PrintGoals() const {
    if (m_fastest.empty()) {
        return;  // nothing ran (a listing, or a filter that matched nothing)
    }
    std::printf("\n%-44s %10s %10s %7s %7s %7s\n", "goal (fastest repetitions)", "ours us",
                "anchor us", "ratio", "median", "limit");
    int missed = 0;
    int judged = 0;
    for (const Goal& goal : kGoals) {
        const auto ours = m_fastest.find(goal.measured);
        const auto anchor = m_fastest.find(goal.anchor);
        // A filter can leave out either side of a goal; such a goal is neither printed nor counted
        // as judged.
        if (ours == m_fastest.end() || anchor == m_fastest.end()) {
            continue;
        }
        // With 2 ms against an anchor of 8 ms the ratio is 0.25, which meets a limit of 0.4.
        const double ratio = ours->second / anchor->second;
        const double medianRatio = m_median.at(goal.measured) / m_median.at(goal.anchor);
        const bool met = ratio <= goal.atMost;
        missed += met ? 0 : 1;
        ++judged;
        std::printf("%-44s %10.1f %10.1f %7.2f %7.2f %7.2f %s\n", goal.what, ours->second / 1e3,
                    anchor->second / 1e3, ratio, medianRatio, goal.atMost, met ? "met" : "MISSED");
    }
    std::printf("%d of %d goals missed\n", missed, judged);
}
