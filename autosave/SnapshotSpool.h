#pragma once

// Where the snapshots in hand are kept on the disk while the session ends,
// so that a save Windows cuts off is made at the next start: each one whole
// (the picture as it was taken, its time, and the choice it was taken
// with), under an id of its own. The real one is FileSnapshotSpool; the
// simulation of the auto-saver substitutes one in memory.

#include <memory>
#include <string>
#include <vector>

struct TakenSnapshot;

class SnapshotSpool {
public:
    virtual ~SnapshotSpool() = default;
    // Keeps the snapshot on the disk, whole before it returns: its id, or ""
    // when it couldn't be kept (the spool logs why).
    virtual std::string Keep(const TakenSnapshot& snapshot) = 0;
    // The snapshot saved or handled: its record goes.
    virtual void Drop(const std::string& id) = 0;

    struct Kept {
        std::string id;
        std::unique_ptr<TakenSnapshot> snapshot;  // null: the record can't be read
        std::string why;                          // then, why
    };
    // What the last run kept and didn't drop, oldest first. Each record is
    // given once: one given at an earlier start and not dropped (that start
    // ended while it saved it) comes again without its snapshot, and why,
    // to be dropped, so that a record that ends the program is never tried
    // in a loop.
    virtual std::vector<Kept> TakeKept() = 0;
    // A record TakeKept gave, whose save failed: given again at the next
    // start.
    virtual void GiveAgain(const std::string& id) = 0;
};
