#include "FailureLog.h"

#include <atomic>
#include <cstdio>

namespace {

void StandardErrorSink(const std::string& line) {
    std::fprintf(stderr, "kelvaro: %s\n", line.c_str());
}

std::atomic<FailureSink> g_sink{&StandardErrorSink};

}  // namespace

void SetFailureSink(FailureSink sink) {
    g_sink = sink != nullptr ? sink : &StandardErrorSink;
}

void LogFailure(const SystemFailure& failure) {
    LogFailureLine(LogWords(failure));
}

void LogFailureLine(const std::string& line) {
    g_sink.load()(line);
}
