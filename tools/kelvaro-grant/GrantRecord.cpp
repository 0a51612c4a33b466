#include "GrantRecord.h"

#include <windows.h>

#include <algorithm>

#include "KeyAccess.h"
#include "base/Win32Handles.h"
#include "base/Win32Text.h"

namespace {

constexpr char kRecordKey[] = "SOFTWARE\\Kelvaro";
constexpr wchar_t kGranted[] = L"GrantedKeys";
constexpr wchar_t kGrantedBefore[] = L"GrantedKeysRightsBefore";
constexpr wchar_t kCreated[] = L"CreatedKeys";
constexpr wchar_t kGuarded[] = L"GuardedKeys";
constexpr wchar_t kJournal[] = L"LastGrantRun";
const wchar_t* const kRecordValues[] = {kGranted, kGrantedBefore, kCreated, kGuarded};

[[noreturn]] void Fail(const std::string& what, long error) {
    throw KeyAccessError{
        "cannot " + what + " " + KeyName(kRecordKey) + " (error " + std::to_string(error) + ")",
        error};
}

// The record key is Kelvaro's own, under HKLM\SOFTWARE, where only
// administrators may make keys; read as itself, never through a link.
UniqueHkey OpenRecord(REGSAM access) {
    UniqueHkey key;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(kRecordKey).c_str(), REG_OPTION_OPEN_LINK,
                  access, &key.Put());
    if (key && IsLink(key.Get())) {
        return {};
    }
    return key;
}

UniqueHkey CreateRecord() {
    UniqueHkey key;
    const LONG result = RegCreateKeyExW(
        HKEY_LOCAL_MACHINE, WideFromUtf8(kRecordKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key.Put(), nullptr);
    if (result != ERROR_SUCCESS) {
        Fail("create", result);
    }
    return key;
}

std::vector<std::string> ReadList(HKEY key, const wchar_t* name) {
    DWORD bytes = 0;
    if (key == nullptr ||
        RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<std::string> list;
    for (const wchar_t* item = text.data(); *item != L'\0'; item += wcslen(item) + 1) {
        list.push_back(Utf8FromWide(item));
    }
    return list;
}

void WriteList(HKEY key, const wchar_t* name, const std::vector<std::string>& list) {
    std::wstring text;
    for (const std::string& item : list) {
        text += WideFromUtf8(item);
        text += L'\0';
    }
    text += L'\0';
    const LONG result =
        RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    if (result != ERROR_SUCCESS) {
        Fail("write " + Utf8FromWide(name) + " to", result);
    }
}

bool HasValue(HKEY key, const wchar_t* name) {
    return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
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
    return key && (HasValue(key.Get(), kGranted) || HasValue(key.Get(), kCreated));
}

void GrantRecord::Write() const {
    const UniqueHkey key = CreateRecord();
    std::vector<std::string> paths;
    std::vector<std::string> before;
    for (const Granted& g : granted) {
        paths.push_back(g.path);
        before.push_back(acl::MaskText(g.before));
    }
    WriteList(key.Get(), kGranted, paths);
    WriteList(key.Get(), kGrantedBefore, before);
    WriteList(key.Get(), kCreated, created);
    WriteList(key.Get(), kGuarded, guarded);
    RegFlushKey(key.Get());
}

// The installer keeps a value of its own in the same key: the key goes only
// when nothing else is left in it.
void GrantRecord::Erase() {
    {
        const UniqueHkey key = OpenRecord(KEY_SET_VALUE);
        if (!key) {
            return;
        }
        for (const wchar_t* name : kRecordValues) {
            RegDeleteValueW(key.Get(), name);
        }
    }
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    DWORD subkeys = 0;
    DWORD values = 0;
    if (key &&
        RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys == 0 && values == 0) {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, WideFromUtf8(kRecordKey).c_str());
    }
}

void GrantRecord::NoteGranted(const std::string& path, uint32_t before) {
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
    journal.m_lines.push_back(FormatStep({Kind::kTransaction, id}));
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
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, journal.m_lines);
    RegFlushKey(key.Get());
    return journal;
}

std::vector<GrantStep> GrantJournal::Read(int& unreadable) {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    std::vector<GrantStep> steps;
    unreadable = 0;
    for (const std::string& line : ReadList(key.Get(), kJournal)) {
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
        RegDeleteValueW(key.Get(), kJournal);
    }
}

void GrantJournal::Step(const GrantStep& step) {
    m_lines.push_back(FormatStep(step));
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, m_lines);
    RegFlushKey(key.Get());
}

const std::string* GrantJournal::TransactionOf(const std::vector<GrantStep>& steps) {
    return !steps.empty() && steps.front().kind == GrantStep::Kind::kTransaction
               ? &steps.front().text
               : nullptr;
}

GrantRecord GrantJournal::RecordBefore(const std::vector<GrantStep>& steps, bool& existed) {
    using Kind = GrantStep::Kind;
    GrantRecord record;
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
