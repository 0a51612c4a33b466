/*
 * Turns a journal step into one line of text and back. FormatStep and ParseStep both work from
 * kKinds, so a kind's words and its number of rights are set in one place for writing and reading.
 * Parsing is strict: a line that doesn't fit its kind gives no step rather than a partly filled
 * one.
 */
#include "GrantStep.h"

#include <utility>
#include <vector>

#include "AccessList.h"

namespace {

using Kind = GrantStep::Kind;

// Each kind's word, and how many rights stand between it and its text.
struct KindWords {
    Kind kind;
    const char* words;
    int rights;
};
// No entry's words and the space after them begin another kind's line, so the order here doesn't
// matter to ParseStep.
const KindWords kKinds[] = {
    {Kind::kTransaction, "transaction", 0},
    {Kind::kRecordNone, "record none", 0},
    {Kind::kRecordGranted, "record granted", 1},
    {Kind::kRecordCreated, "record created", 0},
    {Kind::kRecordGuarded, "record guarded", 0},
    {Kind::kMaking, "making", 0},
    {Kind::kGranting, "granting", 2},
    {Kind::kGuarding, "guarding", 0},
};

bool HasText(Kind kind) {
    return kind != Kind::kRecordNone;
}

}  // namespace

std::string FormatStep(const GrantStep& step) {
    for (const KindWords& kind : kKinds) {
        if (kind.kind != step.kind) {
            continue;
        }
        std::string line = kind.words;
        if (kind.rights == 2) {
            line += " " + acl::MaskText(step.before) + " " + acl::MaskText(step.after);
        } else if (kind.rights == 1) {
            line += " " + acl::MaskText(step.before);
        }
        return HasText(step.kind) ? line + " " + step.text : line;
    }
    return {};
}

std::optional<GrantStep> ParseStep(const std::string& line) {
    if (line.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    for (const KindWords& kind : kKinds) {
        const std::string words = kind.words;
        if (!HasText(kind.kind)) {
            if (line == words) {
                return GrantStep{kind.kind, {}, 0, 0};
            }
            continue;
        }
        if (line.compare(0, words.size() + 1, words + " ") != 0) {
            continue;
        }
        size_t at = words.size() + 1;
        std::vector<uint32_t> rights;
        for (int i = 0; i < kind.rights; ++i) {
            // A mask takes ten characters and a space, so the next field starts eleven further on.
            // In "granting 0x00000001 0x00000007 SOFTWARE\A" the masks start at 9 and 20 and the
            // path at 31. The size check comes before line[at + 10] is read.
            const std::optional<uint32_t> value = acl::ParseMask(line.substr(at, 10));
            if (!value || line.size() <= at + 10 || line[at + 10] != ' ') {
                return std::nullopt;
            }
            rights.push_back(*value);
            at += 11;
        }
        // The text is all the rest of the line, so spaces in a path survive.
        const std::string text = line.substr(at);
        // A transaction's id may be empty (a run by hand); a path may not.
        if (text.empty() && kind.kind != Kind::kTransaction) {
            return std::nullopt;
        }
        GrantStep step{kind.kind, text, 0, 0};
        if (!rights.empty()) {
            step.before = rights[0];
        }
        if (rights.size() > 1) {
            step.after = rights[1];
        }
        return step;
    }
    return std::nullopt;
}
