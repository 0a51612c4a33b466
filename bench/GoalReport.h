#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>

// The console report, plus the performance goals checked against the times
// of the same run.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintGoals() const;

private:
    std::map<std::string, double> m_nanoseconds;
    std::set<std::string> m_fromMedian;
};
