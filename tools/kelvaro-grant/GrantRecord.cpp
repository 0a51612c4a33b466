/*
 * Stores two things as multi-string values of one HKLM key: the record of what grants changed, and
 * a line journal of the latest run. A record is changed in memory through the Note methods and
 * reaches the registry only with Write, while the journal stores its whole list again at each
 * step. Begin copies the stored record into the journal's head and RecordBefore parses those lines
 * back, so the line formats in the two must change together. Reads that fail come out as empty
 * lists; a failed create or list write throws KeyAccessError.
 */
#include "GrantRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KeyAccess.h"
#include "base/Win32Handles.h"

namespace {

constexpr char kRecordKey[] = "SOFTWARE\\Kelvaro";
constexpr char kGranted[] = "GrantedKeys";
constexpr char kGrantedBefore[] = "GrantedKeysRightsBefore";
constexpr char kCreated[] = "CreatedKeys";
constexpr char kGuarded[] = "GuardedKeys";
constexpr char kJournal[] = "LastGrantRun";
const char* const kRecordValues[] = {kGranted, kGrantedBefore, kCreated, kGuarded, kJournal};

[[noreturn]] void Fail(const std::string& what, long error) {
    throw KeyAccessError{"cannot " + what + " HKLM\\" + kRecordKey + " (error " +
                         std::to_string(error) + ")"};
}

// The result of the open is not looked at: a missing key and a refused one both leave the handle
// empty, which ReadList answers with an empty list.
UniqueHkey OpenRecord(REGSAM access) {
    UniqueHkey key;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, access, &key.Put());
    return key;
}

UniqueHkey CreateRecord() {
    UniqueHkey key;
    const LONG result =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key.Put(), nullptr);
    if (result != ERROR_SUCCESS) {
        Fail("create", result);
    }
    return key;
}

std::vector<std::string> ReadList(HKEY key, const char* name) {
    DWORD bytes = 0;
    if (key == nullptr ||
        RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // The two extra zero bytes end the scan below even when the stored data lacks its own
    // terminators.
    std::vector<char> text(bytes + 2, '\0');
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<std::string> list;
    for (const char* item = text.data(); *item != '\0'; item += std::strlen(item) + 1) {
        list.emplace_back(item);
    }
    return list;
}

// "a" and "b" are stored as a, 0, b, 0, 0, five bytes in all. An empty list is a single zero byte,
// so the value still exists and Exists can find it. No item may be empty: ReadList would take it
// for the end of the list.
void WriteList(HKEY key, const char* name, const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& item : list) {
        text += item;
        text += '\0';
    }
    text += '\0';
    const LONG result =
        RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size()));
    if (result != ERROR_SUCCESS) {
        Fail(std::string("write ") + name + " to", result);
    }
}

// The width is fixed at ten characters, 0x20019 giving "0x00020019", because RecordBefore cuts
// journal lines by position.
std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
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
    // The two lists are paired by index, so Write must store them in the same order.
    const std::vector<std::string> before = ReadList(key.Get(), kGrantedBefore);
    for (size_t i = 0; i < paths.size(); ++i) {
        // A record of an older Kelvaro holds no earlier rights: none, then.
        const DWORD rights = i < before.size() ? std::strtoul(before[i].c_str(), nullptr, 16) : 0;
        record.granted.push_back({paths[i], rights});
    }
    record.created = ReadList(key.Get(), kCreated);
    record.guarded = ReadList(key.Get(), kGuarded);
    return record;
}

// Asks for the values, not the key: a key that holds only the journal or a foreign value is not a
// record.
bool GrantRecord::Exists() {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    return key && (RegQueryValueExA(key.Get(), kGranted, nullptr, nullptr, nullptr, nullptr) ==
                       ERROR_SUCCESS ||
                   RegQueryValueExA(key.Get(), kCreated, nullptr, nullptr, nullptr, nullptr) ==
                       ERROR_SUCCESS);
}

void GrantRecord::Write() const {
    const UniqueHkey key = CreateRecord();
    std::vector<std::string> paths;
    std::vector<std::string> before;
    for (const Granted& g : granted) {
        paths.push_back(g.path);
        before.push_back(Hex(g.before));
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
        // This handle is closed at the end of the block, before the key itself may be deleted.
        const UniqueHkey key = OpenRecord(KEY_SET_VALUE);
        if (!key) {
            return;
        }
        // The journal's value is in this list too, so erasing the record also ends any chance to
        // read the last run.
        for (const char* name : kRecordValues) {
            RegDeleteValueA(key.Get(), name);
        }
    }
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    DWORD subkeys = 0;
    DWORD values = 0;
    if (key &&
        RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys == 0 && values == 0) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRecordKey);
    }
}

// A path already noted keeps its place and takes the new rights, so a path never has two entries.
// Paths are compared as exact text.
void GrantRecord::NoteGranted(const std::string& path, DWORD before) {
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

// The old record is read first and saved before the run's first step, replacing the journal of the
// run before.
GrantJournal GrantJournal::Begin() {
    GrantJournal journal;
    if (!GrantRecord::Exists()) {
        journal.m_lines.push_back("record none");
    } else {
        const GrantRecord record = GrantRecord::Read();
        for (const GrantRecord::Granted& g : record.granted) {
            journal.m_lines.push_back("record granted " + Hex(g.before) + " " + g.path);
        }
        for (const std::string& path : record.created) {
            journal.m_lines.push_back("record created " + path);
        }
        for (const std::string& path : record.guarded) {
            journal.m_lines.push_back("record guarded " + path);
        }
    }
    // Marks the end of the copied record; what Step adds comes after it.
    journal.m_lines.push_back("run");
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, journal.m_lines);
    RegFlushKey(key.Get());
    return journal;
}

std::vector<std::string> GrantJournal::Read() {
    const UniqueHkey key = OpenRecord(KEY_QUERY_VALUE);
    return ReadList(key.Get(), kJournal);
}

void GrantJournal::Erase() {
    const UniqueHkey key = OpenRecord(KEY_SET_VALUE);
    if (key) {
        RegDeleteValueA(key.Get(), kJournal);
    }
}

// The whole list is written again, since a registry value cannot be appended to.
void GrantJournal::Step(const std::string& line) {
    m_lines.push_back(line);
    const UniqueHkey key = CreateRecord();
    WriteList(key.Get(), kJournal, m_lines);
    RegFlushKey(key.Get());
}

// Goes through every line without stopping at "run", so no step's text may start like one of the
// record lines. Only "record none" makes `existed` false.
GrantRecord GrantJournal::RecordBefore(const std::vector<std::string>& lines, bool& existed) {
    GrantRecord record;
    existed = true;
    for (const std::string& line : lines) {
        if (line == "record none") {
            existed = false;
        } else if (line.compare(0, 15, "record granted ") == 0 && line.size() > 26) {
            // The prefix takes 15 characters, the rights 10 and a space 1, so the path starts at
            // 26: "record granted 0x00020019 SOFTWARE\X" gives 0x20019 and SOFTWARE\X.
            record.granted.push_back(
                {line.substr(26), std::strtoul(line.substr(15, 10).c_str(), nullptr, 16)});
        } else if (line.compare(0, 15, "record created ") == 0) {
            record.created.push_back(line.substr(15));
        } else if (line.compare(0, 15, "record guarded ") == 0) {
            record.guarded.push_back(line.substr(15));
        }
    }
    return record;
}
