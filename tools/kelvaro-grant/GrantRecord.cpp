/*
 * Stores the grant record and the journal of a run as lists of strings in values of one registry
 * key. The record is built in memory and written as a whole at the end of a run, while the journal
 * is rewritten and flushed with each step. Begin copies the old record into the journal's first
 * lines, and RecordBefore turns those lines back into a record for an undo. Reads take a key that
 * can't be opened, or that is a link, as empty; failed writes throw KeyAccessError.
 */
#include "GrantRecord.h"

#include <windows.h>

#include <algorithm>

#include "KeyAccess.h"
#include "base/SystemFailure.h"
#include "base/win32/Handles.h"
#include "base/win32/Registry.h"

namespace {

constexpr char kRecordKey[] = "SOFTWARE\\Kelvaro";
constexpr char kGranted[] = "GrantedKeys";
constexpr char kGrantedBefore[] = "GrantedKeysRightsBefore";
constexpr char kCreated[] = "CreatedKeys";
constexpr char kGuarded[] = "GuardedKeys";
constexpr char kJournal[] = "LastGrantRun";
// The values that make up the record, for Erase to delete. The journal's value is not among them,
// so it outlives the record until GrantJournal::Erase.
const char* const kRecordValues[] = {kGranted, kGrantedBefore, kCreated, kGuarded};

[[noreturn]] void Fail(const std::string& what, long error) {
    throw KeyAccessError{LogWords({"cannot " + what + " " + KeyName(kRecordKey), {}, error}),
                         error};
}

// The record key is Kelvaro's own, under HKLM\SOFTWARE, where only
// administrators may make keys; read as itself, never through a link.
UniqueHkey OpenRecord(REGSAM access) {
    // Opened with REG_OPTION_OPEN_LINK so that IsLink sees the key itself. A link gives the same
    // empty handle as a key that didn't open, and the readers treat both as no record.
    registry::Opened record =
        registry::Open(HKEY_LOCAL_MACHINE, kRecordKey, access, REG_OPTION_OPEN_LINK);
    if (record && IsLink(record.key.Get())) {
        return {};
    }
    return std::move(record.key);
}

UniqueHkey CreateRecord() {
    registry::Opened record =
        registry::Create(HKEY_LOCAL_MACHINE, kRecordKey, KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (!record) {
        Fail("create", record.error);
    }
    return std::move(record.key);
}

std::vector<std::string> ReadList(HKEY key, const char* name) {
    // A null key stands for one OpenRecord didn't open, and reads as an empty list.
    return key != nullptr ? registry::ReadList(key, name) : std::vector<std::string>();
}

void WriteList(HKEY key, const char* name, const std::vector<std::string>& list) {
    if (const long result = registry::Write(key, name, registry::ListValue(list));
        result != ERROR_SUCCESS) {
        Fail(std::string("write ") + name + " to", result);
    }
}

bool HasValue(HKEY key, const char* name) {
    return registry::Read(key, name).Found();
}

void NoteOnce(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) {
        list.push_back(path);
    }
}

}  // namespace

GrantRecord GrantRecord::Read() {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    GrantRecord record;
    const std::vector<std::string> paths = ReadList(key.Get(), kGranted);
    const std::vector<std::string> before = ReadList(key.Get(), kGrantedBefore);
    // The two lists are paired by index. With two paths and one earlier mask, the second path gets
    // 0, as does a path whose mask doesn't parse; a revoke then takes back every right of the
    // grant there.
    for (size_t i = 0; i < paths.size(); ++i) {
        // A record of an older Kelvaro holds no earlier rights: none, then.
        const std::optional<uint32_t> rights =
            i < before.size() ? acl::ParseMask(before[i]) : std::nullopt;
        record.granted.push_back({paths[i], rights.value_or(0)});
    }
    record.created = ReadList(key.Get(), kCreated);
    record.guarded = ReadList(key.Get(), kGuarded);
    return record;
}

bool GrantRecord::Exists() {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    // The journal's value doesn't count, so a key that holds nothing but a journal is no record.
    return key && (HasValue(key.Get(), kGranted) || HasValue(key.Get(), kCreated));
}

void GrantRecord::Write() const {
    const UniqueHkey key = CreateRecord();
    std::vector<std::string> paths;
    std::vector<std::string> before;
    // Both lists grow in the same step, which keeps the index pairing that Read relies on.
    for (const Granted& g : granted) {
        paths.push_back(g.path);
        before.push_back(acl::MaskText(g.before));
    }
    WriteList(key.Get(), kGranted, paths);
    WriteList(key.Get(), kGrantedBefore, before);
    WriteList(key.Get(), kCreated, created);
    WriteList(key.Get(), kGuarded, guarded);
    registry::Flush(key.Get());
}

// The installer keeps a value of its own in the same key: the key goes only
// when nothing else is left in it.
void GrantRecord::Erase() {
    {
        // The inner scope closes this handle before the key is opened again to see whether it can
        // be deleted.
        const UniqueHkey key = OpenRecord(KEY_SET_VALUE);
        if (!key) {
            return;
        }
        for (const char* name : kRecordValues) {
            registry::Delete(key.Get(), name);
        }
    }
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    // A journal still in the key keeps the key alive, so a caller that wants both gone erases the
    // journal first.
    if (key && registry::IsEmpty(key.Get())) {
        registry::DeleteKey(HKEY_LOCAL_MACHINE, kRecordKey);
    }
}

void GrantRecord::NoteGranted(const std::string& path, uint32_t before) {
    // A path has one entry: a later grant on it replaces the earlier rights with those found just
    // before that grant.
    for (Granted& g : granted) {
        if (g.path == path) {
            g.before = before;
            return;
        }
    }
    granted.push_back({path, before});
}

void GrantRecord::NoteCreated(const std::string& path) {
    NoteOnce(created, path);
}

void GrantRecord::NoteGuarded(const std::string& path) {
    NoteOnce(guarded, path);
}

GrantJournal GrantJournal::Begin(const std::string& id) {
    using Kind = GrantStep::Kind;
    GrantJournal journal;
    // The transaction line has to be the first, as TransactionOf looks nowhere else.
    journal.m_lines.push_back(FormatStep({Kind::kTransaction, id}));
    // No record and an empty record are told apart, because an undo erases the record in the first
    // case and writes it back in the second.
    if (!GrantRecord::Exists()) {
        journal.m_lines.push_back(FormatStep({Kind::kRecordNone}));
    } else {
        const GrantRecord record = GrantRecord::Read();
        for (const GrantRecord::Granted& g : record.granted) {
            journal.m_lines.push_back(FormatStep({Kind::kRecordGranted, g.path, g.before}));
        }
        for (const std::string& path : record.created) {
            journal.m_lines.push_back(FormatStep({Kind::kRecordCreated, path}));
        }
        for (const std::string& path : record.guarded) {
            journal.m_lines.push_back(FormatStep({Kind::kRecordGuarded, path}));
        }
    }
    // This replaces the journal of the run before, and is flushed before Begin returns, so the old
    // record is on the disk before the new run changes anything.
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, journal.m_lines);
    registry::Flush(key.Get());
    return journal;
}

std::vector<GrantStep> GrantJournal::Read(int& unreadable) {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    std::vector<GrantStep> steps;
    unreadable = 0;
    for (const std::string& line : ReadList(key.Get(), kJournal)) {
        // A line that doesn't parse is counted and passed over; the others keep their order, which
        // the undo needs to walk them backwards.
        if (const std::optional<GrantStep> step = ParseStep(line)) {
            steps.push_back(*step);
        } else {
            ++unreadable;
        }
    }
    return steps;
}

void GrantJournal::Erase() {
    const UniqueHkey key = OpenRecord(KEY_SET_VALUE);
    if (key) {
        registry::Delete(key.Get(), kJournal);
    }
}

void GrantJournal::Step(const GrantStep& step) {
    // The value is written whole each time, so m_lines has to hold every line since Begin. If the
    // write fails, the exception reaches the caller before it makes the change.
    m_lines.push_back(FormatStep(step));
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, m_lines);
    registry::Flush(key.Get());
}

const std::string* GrantJournal::TransactionOf(const std::vector<GrantStep>& steps) {
    // The pointer leads into `steps` and lasts only as long as that vector is unchanged. A run by
    // hand gives an empty string, not null.
    return !steps.empty() && steps.front().kind == GrantStep::Kind::kTransaction
               ? &steps.front().text
               : nullptr;
}

GrantRecord GrantJournal::RecordBefore(const std::vector<GrantStep>& steps, bool& existed) {
    using Kind = GrantStep::Kind;
    GrantRecord record;
    // Only a "record none" line makes this false; a journal with no record lines at all counts as
    // an existing, empty record.
    existed = true;
    for (const GrantStep& step : steps) {
        switch (step.kind) {
            case Kind::kRecordNone:
                existed = false;
                break;
            case Kind::kRecordGranted:
                record.granted.push_back({step.text, step.before});
                break;
            case Kind::kRecordCreated:
                record.created.push_back(step.text);
                break;
            case Kind::kRecordGuarded:
                record.guarded.push_back(step.text);
                break;
            default:
                break;
        }
    }
    return record;
}
