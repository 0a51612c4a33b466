#include "GoalReport.h"

#include <cstdio>

namespace {

struct Goal {
    const char* what;
    const char* measured;
    const char* anchor;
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

// The median of the repetitions where there are several, else the run.
void GoalReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const double nanoseconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        const std::string name = run.run_name.str();
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            m_nanoseconds[name] = nanoseconds;
            m_fromMedian.insert(name);
        } else if (run.run_type == Run::RT_Iteration && m_fromMedian.count(name) == 0) {
            m_nanoseconds[name] = nanoseconds;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void GoalReporter::PrintGoals() const {
    std::printf("\n%-44s %10s %10s %7s %7s\n", "goal", "ours us", "anchor us", "ratio", "limit");
    int missed = 0;
    for (const Goal& goal : kGoals) {
        const auto ours = m_nanoseconds.find(goal.measured);
        const auto anchor = m_nanoseconds.find(goal.anchor);
        if (ours == m_nanoseconds.end() || anchor == m_nanoseconds.end()) {
            continue;
        }
        const double ratio = ours->second / anchor->second;
        const bool met = ratio <= goal.atMost;
        missed += met ? 0 : 1;
        std::printf("%-44s %10.1f %10.1f %7.2f %7.2f %s\n", goal.what, ours->second / 1e3,
                    anchor->second / 1e3, ratio, goal.atMost, met ? "met" : "MISSED");
    }
    std::printf("%d of %zu goals missed\n", missed, sizeof kGoals / sizeof kGoals[0]);
}
