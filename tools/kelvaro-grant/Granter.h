#pragma once

// The grant program's runs: the grant, its commit and its undo, and the
// revoke. Each acts on Kelvaro's own keys alone (KelvaroKeys.h), whatever
// its record or journal names, and logs what it did, refused or skipped
// with what an administrator can do about it.

#include <string>

#include "GrantRecord.h"
#include "program/MessageLog.h"

class ClientKeyPlatform;

class Granter {
public:
    Granter(MessageLog& log, ClientKeyPlatform& clientKeys)
        : m_log(log), m_clientKeys(clientKeys) {}

    // Grants, journaling each step before it is made. The journal of the
    // install `transaction` lasts until its commit; a run by hand ("")
    // clears it at once, having nothing to roll back into.
    int GrantAll(const std::string& transaction);
    // Clears the journal of the install `transaction`, which succeeded.
    int Commit(const std::string& transaction);
    // The rollback of the install `transaction`: undoes the steps of its
    // journal, last first, where each key still stands as the step left
    // it, and puts the record back as it was. Any other undo changes
    // nothing.
    int UndoLastGrant(const std::string& transaction);
    // Takes back what the record says was granted, guarded and made; what
    // can't be taken back stays in the record.
    int RevokeAll();

    // `text`, and after it what an administrator can do about Windows'
    // error `error`, if anything.
    static std::string WithAdvice(const std::string& text, long error);

private:
    // What an administrator can do about Windows' error `error`, or "".
    static std::string Advice(long error);
    void MakePath(const std::string& path, GrantRecord& record, GrantJournal& journal);
    void GrantOne(const std::string& path, GrantRecord& record, GrantJournal& journal);
    void LimitUsersOwnKeys(GrantRecord& record, GrantJournal& journal);
    void RepairClientKeys();
    void RepairOneClientKey(const std::string& path, int& skipped);
    void TakeBack(const GrantRecord::Granted& granted);
    void RemoveLimits(const std::string& path);
    void RemoveIfUnfilled(const std::string& path);
    void UndoStep(const GrantStep& step);
    void UndoGrant(const GrantStep& step);
    // The record without what isn't Kelvaro's, each such entry logged.
    GrantRecord OwnKeysOf(const GrantRecord& record);
    void LeftAlone(const std::string& path, const std::string& why);

    // A refused key costs its own step; any other failure ends the run.
    template <typename Step>
    void Refusable(Step step);
    // Goes on past a failure, logged and counted; true when it succeeded.
    template <typename Step>
    bool Attempt(Step step);

    MessageLog& m_log;
    ClientKeyPlatform& m_clientKeys;
    int m_failures = 0;
};
