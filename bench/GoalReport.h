#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, plus the performance goals checked against the times
// of the same run: each benchmark's fastest repetition (interference on a
// shared machine only ever adds time) and, for comparison, its median.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintGoals() const;

private:
    std::map<std::string, double> m_fastest;
    std::map<std::string, double> m_median;
};

// The "min" statistic the goals read; add it to every benchmark.
double Fastest(const std::vector<double>& times);
