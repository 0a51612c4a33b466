#include <system_error>

#include "SystemErrorText.h"

std::string SystemErrorText(long error) {
    // generic_category's text is strerror's, without its thread-safety trap.
    return std::generic_category().message(static_cast<int>(error));
}

std::string SystemErrorTextForUser(long error) {
    return SystemErrorText(error);
}
