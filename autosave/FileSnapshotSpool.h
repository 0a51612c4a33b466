#pragma once

// The spool on the disk (SnapshotSpool.h): a folder of its own in the
// user's Kelvaro folder, two files a snapshot kept:
//   ID.raw       the picture as it was taken, a raw snapshot file of
//                format RGB24 at its own size (RawSnapshotFormat.h)
//   ID.snapshot  its record, lines of UTF-8 "KEY VALUE", written last, so
//                that a record names only a picture whole on the disk:
//                  Kelvaro unsaved snapshot 1
//                  time YYYY-MM-DD HH:MM:SS     when it was taken
//                  stamp SIZE WRITETIME         the raw file's, as it was read
//                  folder FOLDER                the choice it was taken with
//                  format png|jpg|bmp
//                  quality N
//                  name PATTERN
// A record given by TakeKept is renamed ID.taken until it is dropped.

#include <string>

#include "SnapshotSpool.h"

class MessageLog;

class FileSnapshotSpool : public SnapshotSpool {
public:
    FileSnapshotSpool(std::string folder, MessageLog& log);

    std::string Keep(const TakenSnapshot& snapshot) override;
    void Drop(const std::string& id) override;
    std::vector<Kept> TakeKept() override;
    void GiveAgain(const std::string& id) override;

    const std::string& Folder() const { return m_folder; }

private:
    std::string PathOf(const std::string& id, const char* extension) const;
    Kept Read(const std::string& id, const char* extension) const;

    const std::string m_folder;
    MessageLog& m_log;
};
