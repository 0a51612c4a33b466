#include "FormatText.h"

#include <algorithm>

namespace {

bool IsArgument(const std::string& text, size_t at) {
    return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

}  // namespace

std::string FormatText(const std::string& pattern, const std::vector<std::string>& arguments) {
    std::string text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (!IsArgument(pattern, i)) {
            text += pattern[i];
            continue;
        }
        const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
        if (index < arguments.size()) {
            text += arguments[index];
        }
        ++i;
    }
    return text;
}

std::vector<int> FormatArguments(const std::string& pattern) {
    std::vector<int> numbers;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (IsArgument(pattern, i)) {
            numbers.push_back(pattern[i + 1] - '0');
            ++i;
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
