/*
 * Lists a folder with readdir and keeps the entries that stat calls regular files.
 */
#include <dirent.h>
#include <sys/stat.h>

#include "FolderFiles.h"

std::vector<std::string> FilesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        struct stat info = {};
        const std::string path = folder + "/" + entry->d_name;
        // stat follows links, so a link to a file counts; "." and ".." drop out as folders.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(listing);
    return names;
}
