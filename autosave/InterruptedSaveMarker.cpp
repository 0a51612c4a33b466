#include "InterruptedSaveMarker.h"

#include <algorithm>

#include "ClientSignals.h"
#include "base/DiskFile.h"
#include "base/FileException.h"
#include "program/MessageLog.h"

namespace {

std::string MarkText(const FileStamp& stamp) {
    return std::to_string(stamp.size) + " " + std::to_string(stamp.writeTime) + "\n";
}

}  // namespace

InterruptedSaveMarker::InterruptedSaveMarker(std::string markerPath, std::string rawPath)
    : m_markerPath(std::move(markerPath)), m_rawPath(std::move(rawPath)) {}

void InterruptedSaveMarker::Mark(const std::vector<FileStamp>& stamps) const {
    if (stamps.empty()) {
        CDiskFile::Remove(m_markerPath);
        return;
    }
    std::string text;
    for (const FileStamp& stamp : stamps) {
        text += MarkText(stamp);
    }
    try {
        CDiskFile file(m_markerPath, CFile::modeWrite | CFile::modeCreate | CFile::typeBinary);
        file.Write(text.data(), static_cast<uint32_t>(text.size()));
        file.Close();
    } catch (const CFileException&) {
    }
}

InterruptedSaveMarker::InterruptedSaves InterruptedSaveMarker::TakeInterrupted(
    const std::vector<FileStamp>& handled) const {
    InterruptedSaves interrupted;
    std::string text;
    try {
        CDiskFile file(m_markerPath, CFile::modeRead | CFile::typeBinary);
        char bytes[4096] = {};
        text.assign(bytes, file.Read(bytes, sizeof bytes));
    } catch (const CFileException&) {
        return interrupted;
    }
    CDiskFile::Remove(m_markerPath);
    const std::optional<FileStamp> now = StampOf(m_rawPath);
    const std::string nowText = now ? MarkText(*now) : std::string();
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, next - start);
        start = next;
        if (std::any_of(handled.begin(), handled.end(),
                        [&](const FileStamp& stamp) { return MarkText(stamp) == line; })) {
            continue;
        }
        ++interrupted.count;
        interrupted.rawUnchanged = interrupted.rawUnchanged || line == nowText;
    }
    return interrupted;
}

void HandInterruptedSaves(const InterruptedSaveMarker::InterruptedSaves& interrupted,
                          ClientSignals& signals, MessageLog& log) {
    if (interrupted.count == 0) {
        return;
    }
    // The raw file holds one snapshot at most: of 3 unsaved, 2 are lost if it is unchanged, and
    // all 3 if it changed or no viewer answers.
    const int lost = interrupted.count - (interrupted.rawUnchanged ? 1 : 0);
    const std::string ended = "the last run ended with " + std::to_string(interrupted.count) +
                              " snapshot(s) not yet saved";
    if (!interrupted.rawUnchanged) {
        log.Line(ended + ", and the raw file holds none of them any more: " + std::to_string(lost) +
                 " lost");
    } else if (signals.SignalViewer()) {
        log.Line(ended + ": the one the raw file still holds was handed to the viewer" +
                 (lost > 0 ? "; " + std::to_string(lost) + " lost" : std::string()));
    } else {
        log.Line(ended + ", and no viewer runs: " + std::to_string(interrupted.count) + " lost");
    }
}
