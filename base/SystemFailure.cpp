#include "SystemFailure.h"

#include "SystemErrorText.h"

std::string LogWords(const SystemFailure& failure) {
    const std::string what = failure.what.empty() ? failure.call + " failed" : failure.what;
    return what + ": " + SystemErrorInWords(failure.code);
}

std::string UserWords(const SystemFailure& failure) {
    return SystemErrorTextForUser(failure.code) + " (" + std::to_string(failure.code) + ")";
}
