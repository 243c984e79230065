#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

/// Files by their paths, with their bytes.
using Files = std::map<std::string, std::string>;

/// The bytes of the host file `path`; empty when there is none or it cannot
/// be read.
inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// Every plain file under the host directory `top`, by its path there, with
/// its bytes.
inline Files SnapshotHostTree(const std::filesystem::path& top) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), top).string()] = ReadHostFile(entry.path());
    }
  }
  return files;
}

/// Every entry under the host directory `top`, links not followed, by its
/// path there: "directory", "link to <target>", "file: <bytes>" or "other".
inline Files SnapshotHostEntries(const std::filesystem::path& top) {
  Files entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    std::filesystem::file_status status = entry.symlink_status();
    std::string what = "other";
    if (std::filesystem::is_symlink(status)) {
      what = "link to " + std::filesystem::read_symlink(entry).string();
    } else if (std::filesystem::is_directory(status)) {
      what = "directory";
    } else if (std::filesystem::is_regular_file(status)) {
      what = "file: " + ReadHostFile(entry.path());
    }
    entries[std::filesystem::relative(entry.path(), top).string()] = what;
  }
  return entries;
}
