#pragma once

// What the grant program did, kept in HKLM\SOFTWARE\Kelvaro (a key only
// administrators can write) so that the uninstall takes back exactly that:
// the keys whose Users entry it widened, with the rights that entry held
// before; the key paths it made before the driver did; the vendor keys it
// gave the entries that limit users' own keys.
//
// Beside it, the journal of the last grant run (GrantStep.h), each step on
// the disk before its change is made, so that the installer's rollback
// undoes that run alone, even one cut off. It lasts until the install that
// wrote it commits.

#include <cstdint>
#include <string>
#include <vector>

#include "GrantStep.h"

struct GrantRecord {
    struct Granted {
        std::string path;
        uint32_t before;  // the rights of Users' own entry before the grant
    };
    std::vector<Granted> granted;
    std::vector<std::string> created;  // top first
    std::vector<std::string> guarded;

    bool IsEmpty() const { return granted.empty() && created.empty() && guarded.empty(); }

    // An empty record when there is none.
    static GrantRecord Read();
    static bool Exists();
    void Write() const;
    static void Erase();

    void NoteGranted(const std::string& path, uint32_t before);
    void NoteCreated(const std::string& path);
    void NoteGuarded(const std::string& path);
};

class GrantJournal {
public:
    // Starts a new journal for the transaction `id` ("" for a run by hand),
    // holding the record as it is now.
    static GrantJournal Begin(const std::string& id);
    // The journal of the last run, its lines parsed; `unreadable` counts
    // the lines that are no step. Empty when there is none.
    static std::vector<GrantStep> Read(int& unreadable);
    static void Erase();

    // Each step is on the disk before the call returns.
    void Step(const GrantStep& step);

    // The transaction a journal's steps belong to; none without its line.
    static const std::string* TransactionOf(const std::vector<GrantStep>& steps);
    // The record as the journal's first lines hold it; `existed` false when
    // there was none.
    static GrantRecord RecordBefore(const std::vector<GrantStep>& steps, bool& existed);

private:
    std::vector<std::string> m_lines;
};
