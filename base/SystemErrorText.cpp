#include "SystemErrorText.h"

std::string SystemErrorInWords(long error) {
    return SystemErrorText(error) + " (system error " + std::to_string(error) + ")";
}
