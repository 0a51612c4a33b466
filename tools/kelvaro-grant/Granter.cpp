/*
 * Widens the rights of Users on the keys in grants::kGrants, limits and repairs the keys users
 * make beside them, and takes all that back. GrantAll journals each change to its own keys before
 * making it and writes the record at the end; UndoLastGrant walks that journal backwards, while
 * RevokeAll works from the record. Paths read back from either are checked against Kelvaro's own
 * keys before use. Failures travel as KeyAccessError: Refusable lets a run go on after a refusal,
 * and Attempt goes on after any such error but counts it in m_failures, which sets the exit code
 * of undo and revoke.
 */
#include "Granter.h"

#include <windows.h>

#include "ClientKeyLimits.h"
#include "KelvaroKeys.h"
#include "KeyAccess.h"
#include "Privileges.h"
#include "base/SystemErrorText.h"
#include "monitor/CameraDriverInterface.h"
#include "program/CommandLineConventions.h"

namespace {

using Kind = GrantStep::Kind;

const std::string kVendorKey = camera::kClientKeyParent;
const char kNotOursByTheJournal[] = "which is none of Kelvaro's keys (named by the journal)";

// The rights of the key's own Users entry; none for a key without a list.
std::optional<uint32_t> UsersOwnRightsOf(const std::string& path) {
    const std::optional<acl::List> list = ReadAccessList(path);
    if (!list) {
        return std::nullopt;
    }
    return acl::UsersOwnRights(*list);
}

void SetUsersOwnRights(const std::string& path, uint32_t rights) {
    // A key without a list stays without one; nothing is written.
    if (const std::optional<acl::List> list = ReadAccessList(path)) {
        WriteAccessList(path, acl::WithUsersOwnRights(*list, rights));
    }
}

std::string DescribeTransaction(const std::string* id) {
    if (id == nullptr) {
        return "no install";
    }
    return id->empty() ? "a run by hand" : "the install " + *id;
}

}  // namespace

std::string Granter::Advice(long error) {
    if (error != ERROR_ACCESS_DENIED) {
        return {};
    }
    // Asked first, because a denial says nothing about the key's list until an elevated run has
    // met it too.
    if (!RunsElevated()) {
        return "run it as an administrator (elevated)";
    }
    return "Windows refused even an administrator: the key's access list shuts SYSTEM and "
           "Administrators out. To repair it, take its ownership in regedit (right-click the "
           "key, Permissions, Advanced, Owner), give Administrators full control or delete it, "
           "then repair Kelvaro";
}

std::string Granter::WithAdvice(const std::string& text, long error) {
    const std::string advice = Advice(error);
    return advice.empty() ? text : text + "; " + advice;
}

// Logs a refusal and lets the run go on with the next key. Other errors pass through and end
// GrantAll before it writes the record; the journal then stays for the undo. A refusal here
// doesn't touch m_failures, so GrantAll can still return kExitOk.
template <typename Step>
void Granter::Refusable(Step step) {
    try {
        step();
    } catch (const KeyAccessError& e) {
        if (!e.refused) {
            throw;
        }
        m_log.Line("refused: " + e.message);
    }
}

// Runs one step of an undo or revoke so that its failure doesn't stop the rest. Refusals count as
// failures here, unlike in Refusable, and the false result tells RevokeAll to keep the entry for a
// later try.
template <typename Step>
bool Granter::Attempt(Step step) {
    try {
        step();
        return true;
    } catch (const KeyAccessError& e) {
        m_log.Line(WithAdvice((e.refused ? "refused: " : "failed: ") + e.message, e.error));
        ++m_failures;
        return false;
    }
}

void Granter::LeftAlone(const std::string& path, const std::string& why) {
    m_log.Line("left alone: " + PrintableText(KeyName(path)) + ", " + why);
}

// Keeps only the entries that name Kelvaro's own keys and logs the others. TakeBack relies on
// this: it dereferences GrantOn(path) without a check. Order is kept, so `created` stays top
// first.
GrantRecord Granter::OwnKeysOf(const GrantRecord& record) {
    const std::string notOurs = "which is none of Kelvaro's keys (named by its record)";
    GrantRecord own;
    for (const GrantRecord::Granted& granted : record.granted) {
        if (grants::GrantOn(granted.path) != nullptr) {
            own.granted.push_back(granted);
        } else {
            LeftAlone(granted.path, notOurs);
        }
    }
    for (const std::string& path : record.created) {
        if (grants::IsOnCameraKeyPath(path)) {
            own.created.push_back(path);
        } else {
            LeftAlone(path, notOurs);
        }
    }
    for (const std::string& path : record.guarded) {
        if (grants::IsVendorKey(path)) {
            own.guarded.push_back(path);
        } else {
            LeftAlone(path, notOurs);
        }
    }
    return own;
}

int Granter::GrantAll(const std::string& transaction) {
    // Begin saves the record as it stands, so it has to run before anything below changes a key or
    // the record.
    GrantJournal journal = GrantJournal::Begin(transaction);
    // The new record starts from the old one, so that what earlier runs did can still be revoked.
    GrantRecord record = OwnKeysOf(GrantRecord::Read());
    // All keys are made before any rights are granted, since GrantOne passes over a key that isn't
    // there.
    for (const grants::Grant& grant : grants::kGrants) {
        Refusable([&] { MakePath(grant.path, record, journal); });
    }
    // Before Users may create keys there, so that no key escapes them.
    Refusable([&] { LimitUsersOwnKeys(record, journal); });
    for (const grants::Grant& grant : grants::kGrants) {
        Refusable([&] { GrantOne(grant.path, record, journal); });
    }
    RepairClientKeys();
    record.Write();
    // A run by hand has no install to commit it, and UndoLastGrant turns down an empty id, so its
    // journal has no further use.
    if (transaction.empty()) {
        GrantJournal::Erase();
    }
    return kExitOk;
}

int Granter::Commit(const std::string& transaction) {
    int unreadable = 0;
    const std::vector<GrantStep> steps = GrantJournal::Read(unreadable);
    const std::string* id = GrantJournal::TransactionOf(steps);
    // Another install's journal, or one of a run by hand, is left as it is, and the result is
    // still kExitOk.
    if (id != nullptr && !transaction.empty() && *id == transaction) {
        GrantJournal::Erase();
        m_log.Line("the install " + PrintableText(transaction) +
                   " is complete: its grant is kept, and its journal cleared");
    }
    return kExitOk;
}

int Granter::UndoLastGrant(const std::string& transaction) {
    int unreadable = 0;
    const std::vector<GrantStep> steps = GrantJournal::Read(unreadable);
    // Unreadable lines alone still count as a journal; it has no transaction then, so the next
    // check turns the undo down.
    if (steps.empty() && unreadable == 0) {
        m_log.Line("no grant to undo");
        return kExitOk;
    }
    const std::string* id = GrantJournal::TransactionOf(steps);
    // Only the install that wrote the journal may undo it. Two empty ids don't match either, so a
    // run by hand is not undone here.
    if (transaction.empty() || id == nullptr || *id != transaction) {
        m_log.Line("nothing undone: the last grant's journal belongs to " +
                   PrintableText(DescribeTransaction(id)) + ", and this undo to " +
                   PrintableText(DescribeTransaction(&transaction)));
        return kExitOk;
    }
    if (unreadable != 0) {
        m_log.Line("the journal holds " + std::to_string(unreadable) +
                   " line(s) that are no step of a grant, left alone");
    }
    // Backwards, so that rights and limits go before the keys are removed, and a subkey before its
    // parent: with A made first and A\B second, A\B is gone when A is tested for being empty.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        Attempt([&] { UndoStep(*step); });
    }
    bool existed = true;
    const GrantRecord before = OwnKeysOf(GrantJournal::RecordBefore(steps, existed));
    // The journal first: the record's key goes once nothing is left in it.
    Attempt([&] {
        GrantJournal::Erase();
        // Puts the record back as it was before the run, which includes having none. This happens
        // even if a step above failed; the failure shows in the log and the exit code.
        if (existed) {
            before.Write();
        } else {
            GrantRecord::Erase();
        }
    });
    m_log.Line("undid the last grant");
    return m_failures == 0 ? kExitOk : kExitFailed;
}

int Granter::RevokeAll() {
    const GrantRecord record = OwnKeysOf(GrantRecord::Read());
    // Collects what could not be taken back. It becomes the new record, so the next revoke tries
    // those entries alone.
    GrantRecord kept;
    for (const GrantRecord::Granted& granted : record.granted) {
        if (!Attempt([&] { TakeBack(granted); })) {
            kept.granted.push_back(granted);
        }
    }
    for (const std::string& path : record.guarded) {
        if (!Attempt([&] { RemoveLimits(path); })) {
            kept.guarded.push_back(path);
        }
    }
    // `created` is top first, so walking it backwards reaches subkeys before their parents.
    for (auto made = record.created.rbegin(); made != record.created.rend(); ++made) {
        if (!Attempt([&] { RemoveIfUnfilled(*made); })) {
            // Inserted at the front to restore that order: if A, A\B and A\B\C all fail, they
            // arrive as C, B, A and end up top first again.
            kept.created.insert(kept.created.begin(), *made);
        }
    }
    Attempt([&] {
        // With nothing kept the record is erased altogether. Entries that OwnKeysOf left out are
        // gone from it in either case.
        if (kept.IsEmpty()) {
            GrantRecord::Erase();
        } else {
            kept.Write();
            m_log.Line("kept the record of what could not be taken back, for the next revoke");
        }
    });
    return m_failures == 0 ? kExitOk : kExitFailed;
}

void Granter::MakePath(const std::string& path, GrantRecord& record, GrantJournal& journal) {
    MakeTrustedKeyPath(path, [&](const std::string& made) {
        // The journal line comes first in the callback: if it can't be written, the exception
        // leaves before the key is noted as created.
        journal.Step({Kind::kMaking, made});
        record.NoteCreated(made);
        m_log.Line("making " + KeyName(made));
    });
}

void Granter::GrantOne(const std::string& path, GrantRecord& record, GrantJournal& journal) {
    // The path has to come from kGrants, or GrantOn would give null here.
    const grants::Grant& grant = *grants::GrantOn(path);
    if (!TrustedKeyExists(path)) {
        m_log.Line(std::string("not granted Users ") + grant.what + " on " + KeyName(path) +
                   ", which isn't there (said above why it wasn't made)");
        return;
    }
    const std::optional<uint32_t> held = UsersOwnRightsOf(path);
    // A key without a list already allows everyone everything, so there is nothing to widen.
    // Otherwise all bits of the grant must be held: for a grant of 0x6, held rights of 0x7 are
    // enough, while 0x2 goes on and becomes 0x6.
    if (!held || (*held & grant.rights) == grant.rights) {
        m_log.Line(std::string("Users already hold ") + grant.what + " on " + KeyName(path));
        return;
    }
    const uint32_t after = *held | grant.rights;
    // Journal, change, then record. If the change fails, the journal names a grant that never
    // happened, which UndoGrant recognizes by the rights still being those held before.
    journal.Step({Kind::kGranting, path, *held, after});
    SetUsersOwnRights(path, after);
    record.NoteGranted(path, *held);
    m_log.Line(std::string("granted Users ") + grant.what + " on " + KeyName(path));
}

void Granter::LimitUsersOwnKeys(GrantRecord& record, GrantJournal& journal) {
    const std::optional<acl::List> list = ReadAccessList(kVendorKey);
    if (!list) {
        m_log.Line(KeyName(kVendorKey) +
                   " has no access list, which lets everyone do everything there: it is left so");
        return;
    }
    // Entries already in place are neither journaled nor noted again, so undoing this run leaves
    // them there; those from an earlier run are already in the record.
    if (acl::Holds(*list, kCreatorOwnerLimit) && acl::Holds(*list, kOwnerRightsLimit)) {
        return;
    }
    // Journaled first: an undo takes out only entries exactly like these.
    journal.Step({Kind::kGuarding, kVendorKey});
    WriteAccessList(kVendorKey,
                    acl::WithEntry(acl::WithEntry(*list, kCreatorOwnerLimit), kOwnerRightsLimit));
    record.NoteGuarded(kVendorKey);
    m_log.Line("limited what users get on the keys they make under " + KeyName(kVendorKey) +
               ": no links, no list or owner changes");
}

// Keys that users made under the vendor key: each one a user owns takes
// Administrators as owner and the client key's list, so that its maker
// can't lock others out. None of them fails the run.
void Granter::RepairClientKeys() {
    std::vector<std::string> names;
    try {
        if (!TrustedKeyExists(kVendorKey)) {
            return;
        }
        names = SubkeyNames(kVendorKey);
    } catch (const KeyAccessError& e) {
        m_log.Line("skipped the keys users made under " + KeyName(kVendorKey) + ": " + e.message);
        return;
    }
    int skipped = 0;
    for (const std::string& name : names) {
        // The driver's own key also lies under the vendor key, and is kept out of the repair so
        // that its owner and list don't change.
        if (!grants::SameKeyPath(name, grants::DriverKeyName())) {
            RepairOneClientKey(kVendorKey + "\\" + name, skipped);
        }
    }
    if (skipped != 0) {
        m_log.Line("skipped " + std::to_string(skipped) + " key(s) that users made under " +
                   KeyName(kVendorKey) + "; Kelvaro's own grants are in place");
    }
}

void Granter::RepairOneClientKey(const std::string& path, int& skipped) {
    using Outcome = ClientKeyRepair::Outcome;
    // A user chose this name, so it is made printable before it goes into the log.
    const std::string name = PrintableText(KeyName(path));
    const ClientKeyRepair repair = RepairClientKey(m_clientKeys, path);
    switch (repair.outcome) {
        case Outcome::kLeftAlone:
            return;
        case Outcome::kRepaired:
        case Outcome::kTakenOver:
            m_log.Line("repaired " + name +
                       (repair.outcome == Outcome::kTakenOver
                            ? ", whose list shut administrators out"
                            : ", which a user owned") +
                       ": Administrators own it now, and users may read and write its values");
            return;
        case Outcome::kLink:
            // A link is reported but not counted as skipped, so the closing count covers only
            // repairs that failed.
            m_log.Line("refused: " + name +
                       " is a registry link, which a user may have made: nothing behind it is "
                       "touched");
            return;
        case Outcome::kSkipped:
            // repair.step is a verb phrase that fits between "cannot" and "it", as in "cannot take
            // the ownership of it".
            m_log.Line(WithAdvice("skipped " + name + ": cannot " + repair.step +
                                      " it: " + SystemErrorInWords(repair.error),
                                  repair.error));
            ++skipped;
            return;
    }
}

void Granter::TakeBack(const GrantRecord::Granted& granted) {
    const uint32_t rights = grants::GrantOn(granted.path)->rights;
    if (!TrustedKeyExists(granted.path)) {
        // A key that is gone counts as taken back, so its entry leaves the record.
        return;
    }
    const std::optional<uint32_t> held = UsersOwnRightsOf(granted.path);
    if (!held) {
        return;  // no list: nothing of ours to take out of it
    }
    // Only bits the grant added are cleared. With a grant of 0x6 and 0x2 held before, `added` is
    // 0x4; if Users now hold 0x7, they keep 0x3, including the 0x1 that came from elsewhere.
    const uint32_t added = rights & ~granted.before;
    SetUsersOwnRights(granted.path, *held & ~added);
    m_log.Line("took back what Users were granted on " + KeyName(granted.path) +
               (granted.before != 0 ? " (the rights they held before stay)" : ""));
}

void Granter::RemoveLimits(const std::string& path) {
    // A key without a list has no entries to remove and counts as done.
    if (const std::optional<acl::List> list = ReadAccessList(path)) {
        WriteAccessList(path, acl::WithoutEntry(acl::WithoutEntry(*list, kCreatorOwnerLimit),
                                                kOwnerRightsLimit));
        m_log.Line("took the limits of users' own keys off " + KeyName(path));
    }
}

void Granter::RemoveIfUnfilled(const std::string& path) {
    // A key with something in it is left in place without an error, so RevokeAll treats it as done
    // and drops it from the record.
    if (KeyIsEmpty(path)) {
        DeleteKey(path);
        m_log.Line("removed " + KeyName(path) + ", which the driver never filled");
    }
}

// Reverses one journal line, checking first that its path is one Kelvaro works on. Each case has
// to cope with a change that was journaled but never made, because the line is written before the
// change.
void Granter::UndoStep(const GrantStep& step) {
    switch (step.kind) {
        case Kind::kMaking:
            if (!grants::IsOnCameraKeyPath(step.text)) {
                LeftAlone(step.text, kNotOursByTheJournal);
            } else if (TrustedKeyExists(step.text)) {
                RemoveIfUnfilled(step.text);
            }
            return;
        case Kind::kGranting:
            UndoGrant(step);
            return;
        case Kind::kGuarding:
            if (!grants::IsVendorKey(step.text)) {
                LeftAlone(step.text, kNotOursByTheJournal);
            } else {
                RemoveLimits(step.text);
            }
            return;
        // The transaction and record lines changed no key; TransactionOf and RecordBefore make use
        // of them.
        default:
            return;
    }
}

// Undone only where the key's Users entry still holds what the step gave
// it: one that never changed, or that changed since, is left alone.
void Granter::UndoGrant(const GrantStep& step) {
    const grants::Grant* grant = grants::GrantOn(step.text);
    if (grant == nullptr) {
        LeftAlone(step.text, kNotOursByTheJournal);
        return;
    }
    // The step's rights have to add up to the grant: for a grant of 0x6, before 0x1 and after 0x7
    // fit, while after 0x3 is left alone.
    if (step.after != (step.before | grant->rights)) {
        LeftAlone(step.text, "since the journal's step is not the grant Kelvaro makes there");
        return;
    }
    const std::optional<uint32_t> held = UsersOwnRightsOf(step.text);
    // GrantOne journals a grant only when it adds at least one bit, so rights equal to `before`
    // can't be the granted ones.
    if (!held || *held == step.before) {
        return;  // the grant never happened
    }
    if (*held != step.after) {
        LeftAlone(step.text, "since its Users entry changed after the grant (" +
                                 acl::MaskText(*held) + ", not " + acl::MaskText(step.after) + ")");
        return;
    }
    // The old rights go back whole, with no masking as in TakeBack, because the entry was just
    // found to hold exactly `after`.
    SetUsersOwnRights(step.text, step.before);
    m_log.Line("undid the grant on " + KeyName(step.text));
}
