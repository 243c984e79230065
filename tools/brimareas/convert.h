#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/drive_map.h"

/// Why a host directory cannot stand as an area of AREAS.BBS.
enum class Unconvertible {
  /// Its name holds a blank or a tab, which would end the path there.
  kBlank,
  /// It holds a character that the sweep takes as unsafe (IsSafeAreaPath),
  /// or a backslash, which would read as a separator.
  kUnsafe,
  /// It holds a ".." component.
  kClimbs,
  /// No drive's root is the directory or one of its parents.
  kNoDrive,
  /// Its DOS path has 45 characters or more, which the sweep passes over.
  kTooLong,
  /// It is there, but a link on the way leads out of every drive.
  kOutsideDrives,
};

/// A host directory as a DOS path, or why it cannot be one.
struct DosArea {
  /// The DOS path; when the problem is kTooLong, the path that was too long.
  std::string path;
  std::optional<Unconvertible> problem;
};

/// The DOS path of the host directory `host_dir` under `drives`: the drive
/// with the longest root that is the directory or one of its parents (of
/// equal roots, the first letter), then ":\" and the rest of the directory
/// with "\" for "/". In the directory and the roots, doubled separators
/// count as one, "." components and separators at the end are dropped;
/// letter case is kept, so the name is found exactly.
DosArea ToDosArea(std::string_view host_dir, const DriveMap& drives);

/// A host directory as the disk has it.
struct DiskDirectory {
  /// The directory as the sweep's lookup finds it: each component as written
  /// when there is one, else in lower case, else in any case (the first in
  /// byte order); from the first component not found on, as given.
  std::string path;
  /// Its device and inode, when it is there and a directory.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;
  /// Where it is with every link on the way followed, when it is there.
  std::string real_path;
};

/// Looks the host directory `host_dir` up on the disk.
DiskDirectory FindDirectory(std::string_view host_dir);

/// `path` as a message shows it: a control character as "?", and a path of
/// more than 100 bytes cut to its first and last 48 around "...".
std::string ShownPath(std::string_view path);

/// The areas to put first in the list, by their host directories.
struct FrontAreas {
  std::optional<std::string> netmail;
  std::optional<std::string> bad;
};

/// What a conversion made, beside the lines it wrote.
struct ConvertedList {
  /// How many bytes were written before the first area line: the lines of
  /// `front` go there.
  std::uint64_t front_at = 0;
  /// The netmail and bad area lines, each ended by CR LF.
  std::string front;
  /// The number of area lines written, those of `front` aside.
  std::int64_t areas = 0;
};

/// Turns an area list of host directories into AREAS.BBS, one source line
/// at a time, holding no more than two lines of it: what it writes goes to
/// `write` as it comes, every line ended by CR LF, and what it leaves out,
/// with why, to `warn`, one message (without line end) each.
///
/// - An area line becomes "<DOS path> <rest>" (see ToDosArea), the rest
///   being the line after the directory and the blanks or tabs that follow
///   it (the tag first). It is left out when the directory cannot be
///   converted, is there but leads out of every drive, or is a directory
///   that an area before it is too, as the disk says (through links and
///   letter case; a directory not there is cleaned by no sweep), and when the
///   rest holds ":\", a double quote or a control character other than a
///   tab, with which the sweep would read more from the line than its area. An area whose tag
///   `skip` names, letter case aside, is left out without a word.
/// - Any other line is kept as it stands unless it holds ":\", a double
///   quote or a control character other than a tab: the sweep would read it
///   as an area, as an item running on over the lines after it, or as the
///   end of the list.
/// - The areas of `front` take the first two slots, netmail then bad, in
///   place of the first area line: each with its directory as the disk has
///   it and the rest of the first source line that names that directory (on
///   the disk, or as the lookup finds its name), or "NETMAIL" or "BAD"
///   when none does. That source line is not written where it stood.
/// - Finish warns of each area that lands in slot 1 or 2, where the sweep
///   never cleans it, other than those of `front`, and of tags of `skip`
///   that named no area.
///
/// Beside those two lines it holds only the identities of the directories
/// written, which the disk bounds.
class AreaListConverter {
 public:
  using Write = std::function<void(std::string_view bytes)>;
  using Warn = std::function<void(const std::string& message)>;

  AreaListConverter(DriveMap drives, const FrontAreas& front, std::vector<std::string> skip,
                    Write write, Warn warn);

  /// An area line `line` of the source: its host directory and the rest.
  void Area(std::int64_t line, std::string_view host_dir, std::string_view rest);
  /// A source line that names no host directory.
  void Other(std::int64_t line, std::string_view text);
  /// A line of a text list: an area line when it begins, after any blanks
  /// and tabs, with "/", its directory ending at the first blank or tab;
  /// else another line. When the line's words up to a later blank name a
  /// directory on the disk, that directory's name holds a blank: it is left
  /// out.
  void TextLine(std::int64_t line, std::string_view text);
  /// Ends the conversion.
  ConvertedList Finish();

 private:
  struct Front {
    std::optional<DiskDirectory> directory;
    std::string key;
    std::string_view tag;
    std::optional<std::string> rest;
    std::int64_t line = 0;
  };
  struct Slot {
    std::int64_t line;
    std::string host_dir;
    std::string path;
  };

  void LeaveOut(std::int64_t line, std::string_view host_dir, const std::string& why);
  std::string KeyOf(const DiskDirectory& directory) const;
  bool IsSkipped(std::string_view rest);
  void NoteArea(std::int64_t line, std::string_view host_dir, const std::string& path);
  bool LeadsOutside(const DiskDirectory& directory) const;

  DriveMap drives_;
  std::vector<std::string> real_roots_;
  std::vector<std::string> skip_;
  std::vector<bool> skip_used_;
  Write write_;
  Warn warn_;
  Front fronts_[2];
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
  std::vector<Slot> first_slots_;
  ConvertedList list_;
  std::uint64_t written_ = 0;
  bool area_seen_ = false;
};
