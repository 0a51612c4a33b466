#pragma once

// One line of the grant program's journal, which lets the installer's
// rollback undo exactly what one grant run did. A run writes, in order:
//   transaction ID             the install that runs it ("" by hand)
//   record none                the record as it was before the run, or
//   record granted PATH BEFORE   one line of it each
//   record created PATH
//   record guarded PATH
//   making PATH                before it makes the key HKLM\PATH
//   granting BEFORE AFTER PATH before Users' own entry on it changes
//   guarding PATH              before the limits on users' own keys go on
// Rights are written as 0x and eight hex digits; the path comes last, so
// that it may hold any character but a line break.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

struct GrantStep {
    enum class Kind {
        kTransaction,
        kRecordNone,
        kRecordGranted,
        kRecordCreated,
        kRecordGuarded,
        kMaking,
        kGranting,
        kGuarding,
    };
    Kind kind;
    std::string text;  // the path, or the transaction's id
    uint32_t before;
    uint32_t after;

    GrantStep(Kind kind, std::string text = {}, uint32_t before = 0, uint32_t after = 0)
        : kind(kind), text(std::move(text)), before(before), after(after) {}

    bool operator==(const GrantStep& that) const {
        return kind == that.kind && text == that.text && before == that.before &&
               after == that.after;
    }
};

std::string FormatStep(const GrantStep& step);
// None for a line that is no step (a forged or damaged journal).
std::optional<GrantStep> ParseStep(const std::string& line);
