#include "FileSnapshotSpool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "RawSnapshotSaver.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "base/FolderFiles.h"
#include "image/JpegFile.h"
#include "image/RawSnapshotFormat.h"
#include "program/MessageLog.h"

namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr char kFirstLine[] = "Kelvaro unsaved snapshot 1";
constexpr char kRecord[] = ".snapshot";
constexpr char kTaken[] = ".taken";
constexpr char kPicture[] = ".raw";

std::string RecordText(const TakenSnapshot& snapshot) {
    const SavingChoice& saving = snapshot.saving;
    return std::string(kFirstLine) + "\n" + "time " + LocalTimeText(snapshot.time) + "\n" +
           "stamp " + std::to_string(snapshot.stamp->size) + " " +
           std::to_string(snapshot.stamp->writeTime) + "\n" + "folder " + saving.folder + "\n" +
           "format " + ExtensionOf(saving.type.format) + "\n" + "quality " +
           std::to_string(saving.type.jpegQuality) + "\n" + "name " + saving.namePattern + "\n" +
           "facts " + (saving.addDateAndCamera ? "1" : "0") + "\n" +
           // Any user may write DriverDesc: only a name the picture can
           // hold, which holds no line break, is kept.
           "camera " + CameraModelOf(snapshot.camera) + "\n";
}

// The picture as the raw file the viewer's pipeline reads back unchanged.
std::vector<uint8_t> PictureBytes(const CSnapshotImage& image) {
    PictureSize size = {};
    image.GetSize(size);
    RawSnapshotHeader header = {};
    header.headerSize = kRawHeaderBytes;
    header.format = RAW_FORMAT_RGB24;
    header.width = size.cx;
    header.height = size.cy;
    header.dataSize = ImageSize(size.cx, size.cy);
    header.outputWidth = size.cx;
    header.outputHeight = size.cy;
    std::vector<uint8_t> bytes(kRawHeaderBytes);
    EncodeRawSnapshotHeader(header, bytes.data());
    bytes.insert(bytes.end(), image.Pixels(), image.Pixels() + header.dataSize);
    return bytes;
}

// Written whole and on the disk before it returns.
void WriteDurably(const std::string& path, const std::string& bytes) {
    CDiskFile file(path, CFile::modeWrite | CFile::modeCreate | CFile::typeBinary);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Flush();
    file.Close();
}

std::string ReadAll(const std::string& path) {
    CDiskFile file(path, CFile::modeRead | CFile::typeBinary);
    std::string text(static_cast<size_t>(std::min<uint64_t>(file.GetLength(), 64 * 1024)), '\0');
    text.resize(file.Read(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::optional<ImageFileFormat> FormatOf(const std::string& text) {
    for (ImageFileFormat format :
         {ImageFileFormat::png, ImageFileFormat::jpg, ImageFileFormat::bmp}) {
        if (text == ExtensionOf(format)) {
            return format;
        }
    }
    return std::nullopt;
}

// The record's snapshot, its picture still to be read; null when a line is
// missing or can't be read.
std::unique_ptr<TakenSnapshot> Parse(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine) {
        return nullptr;
    }
    auto snapshot = std::make_unique<TakenSnapshot>();
    bool time = false;
    bool stamp = false;
    std::optional<ImageFileFormat> format;
    int quality = kDefaultJpegQuality;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        LocalTime& t = snapshot->time;
        unsigned long long size = 0;
        long long writeTime = 0;
        if (key == "time") {
            time = std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day,
                               &t.hour, &t.minute, &t.second) == 6;
        } else if (key == "stamp" &&
                   std::sscanf(value.c_str(), "%llu %lld", &size, &writeTime) == 2) {
            snapshot->stamp = FileStamp{size, writeTime};
            stamp = true;
        } else if (key == "folder") {
            snapshot->saving.folder = value;
        } else if (key == "format") {
            format = FormatOf(value);
        } else if (key == "quality") {
            quality = std::atoi(value.c_str());
        } else if (key == "name") {
            snapshot->saving.namePattern = value;
        } else if (key == "facts") {
            snapshot->saving.addDateAndCamera = value != "0";
        } else if (key == "camera") {
            snapshot->camera = value;
        }
    }
    if (!time || !stamp || !format || snapshot->saving.folder.empty() ||
        CheckNamePattern(snapshot->saving.namePattern) || quality < kLeastJpegQuality ||
        quality > kMostJpegQuality) {
        return nullptr;
    }
    snapshot->saving.type = ImageFileType(*format, quality);
    return snapshot;
}

}  // namespace

FileSnapshotSpool::FileSnapshotSpool(std::string folder, MessageLog& log)
    : m_folder(std::move(folder)), m_log(log) {}

std::string FileSnapshotSpool::PathOf(const std::string& id, const char* extension) const {
    return m_folder + kSeparator + id + extension;
}

std::string FileSnapshotSpool::Keep(const TakenSnapshot& snapshot) {
    if (!snapshot.image || !snapshot.stamp) {
        return {};
    }
    const std::string id =
        std::to_string(snapshot.stamp->writeTime) + "-" + std::to_string(snapshot.stamp->size);
    try {
        CDiskFile::MakeFolder(m_folder);
        const std::vector<uint8_t> picture = PictureBytes(*snapshot.image);
        WriteDurably(PathOf(id, kPicture), std::string(picture.begin(), picture.end()));
        WriteDurably(PathOf(id, kRecord), RecordText(snapshot));
        return id;
    } catch (const CFileException& e) {
        m_log.Line("cannot keep the snapshot taken at " + LocalTimeText(snapshot.time) +
                   " for the next start: " + e.what());
    } catch (const std::bad_alloc&) {
        m_log.Line("cannot keep the snapshot taken at " + LocalTimeText(snapshot.time) +
                   " for the next start: no memory");
    }
    CDiskFile::Remove(PathOf(id, kPicture));
    return {};
}

void FileSnapshotSpool::Drop(const std::string& id) {
    for (const char* extension : {kRecord, kTaken, kPicture}) {
        CDiskFile::Remove(PathOf(id, extension));
    }
}

FileSnapshotSpool::Kept FileSnapshotSpool::Read(const std::string& id,
                                                const char* extension) const {
    Kept kept{id, nullptr, {}};
    try {
        kept.snapshot = Parse(ReadAll(PathOf(id, extension)));
        if (!kept.snapshot) {
            kept.why = PathOf(id, extension) + " is no record of a snapshot";
            return kept;
        }
        kept.snapshot->image = std::make_shared<CSnapshotImage>(PictureSize{640, 480});
        CDiskFile picture(PathOf(id, kPicture), CFile::modeRead | CFile::typeBinary);
        const SnapshotFileResult loaded =
            LoadRawSnapshot(*kept.snapshot->image, picture, PathOf(id, kPicture));
        if (!loaded.Ok()) {
            kept.snapshot.reset();
            kept.why = loaded.reason;
        }
    } catch (const CFileException& e) {
        kept.snapshot.reset();
        kept.why = e.what();
    } catch (const std::bad_alloc&) {
        kept.snapshot.reset();
        kept.why = PathOf(id, kPicture) + ": no memory for the picture";
    }
    return kept;
}

std::vector<SnapshotSpool::Kept> FileSnapshotSpool::TakeKept() {
    std::vector<std::string> names = FilesInFolder(m_folder);
    std::sort(names.begin(), names.end());
    std::vector<Kept> kept;
    for (const std::string& name : names) {
        if (EndsWith(name, kTaken)) {
            Kept again{name.substr(0, name.size() - (sizeof kTaken - 1)), nullptr, {}};
            again.why =
                "the last start ended while it saved this snapshot, which is dropped so "
                "that it can't end this one too";
            kept.push_back(std::move(again));
        } else if (EndsWith(name, kRecord)) {
            const std::string id = name.substr(0, name.size() - (sizeof kRecord - 1));
            kept.push_back(Read(id, kRecord));
            try {
                CDiskFile::Rename(PathOf(id, kRecord), PathOf(id, kTaken));
            } catch (const CFileException&) {
                // Given again at the next start, if this one ends while it saves.
            }
        }
    }
    return kept;
}

void FileSnapshotSpool::GiveAgain(const std::string& id) {
    try {
        CDiskFile::Rename(PathOf(id, kTaken), PathOf(id, kRecord));
    } catch (const CFileException& e) {
        m_log.Line(std::string("cannot keep a snapshot for the next start: ") + e.what());
    }
}
