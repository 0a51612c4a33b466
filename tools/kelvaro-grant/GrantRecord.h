#pragma once

// What the grant program did, kept in HKLM\SOFTWARE\Kelvaro (a key only
// administrators can write) so that the uninstall takes back exactly that:
// the keys whose Users entry it widened, with the rights that entry held
// before; the key paths it made before the driver did; the vendor keys it
// gave the entries that limit users' own keys.
//
// Beside it, the journal of the last grant run, written step by step, so
// that the installer's rollback undoes that run alone, even one cut off.

#include <windows.h>

#include <string>
#include <vector>

struct GrantRecord {
    struct Granted {
        std::string path;
        DWORD before;  // the rights of Users' own entry before the grant
    };
    std::vector<Granted> granted;
    std::vector<std::string> created;  // top first
    std::vector<std::string> guarded;

    // An empty record when there is none.
    static GrantRecord Read();
    static bool Exists();
    void Write() const;
    static void Erase();

    void NoteGranted(const std::string& path, DWORD before);
    void NoteCreated(const std::string& path);
    void NoteGuarded(const std::string& path);
};

// One grant run's steps, kept as lines in the record's key; the record as
// it was before the run is its first lines ("record none", or "record
// granted PATH 0xBEFORE", "record created PATH", "record guarded PATH").
class GrantJournal {
public:
    // Starts a new journal, holding the record as it is now.
    static GrantJournal Begin();
    // The journal of the last run; empty when there is none.
    static std::vector<std::string> Read();
    static void Erase();

    // Each step is on the disk before the call returns.
    void Step(const std::string& line);

    // The record as the journal's first lines hold it; `existed` false when
    // there was none.
    static GrantRecord RecordBefore(const std::vector<std::string>& lines, bool& existed);

private:
    std::vector<std::string> m_lines;
};
