#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "services/errors.h"

/// Reading text files item by item under small positive file numbers. An item
/// ends at a comma or a line end, leading spaces are dropped, and an item may
/// stand between double quotes. Files are read in 128-byte blocks; the data
/// ends at the first byte 26 or the physical end. Every failure is raised as
/// a numbered error at the caller's site.
class TextInput {
 public:
  TextInput(FileSystem& files, ErrorState& errors);

  /// Opens `name` (cut to 255 characters, letters a-z made upper case) for
  /// input as `number`. Errors: 64 empty name, 55 number already open, 14 no
  /// memory, or the translated platform error; the number then stays free.
  void OpenForInput(int number, std::string_view name, Site site);

  /// Opens `name` as OpenForInput does, as a file of items that a Windows
  /// editor may have saved: a UTF-8 byte-order mark at its start is passed
  /// over, and a file that starts with a UTF-16 mark (either byte order),
  /// whose every other byte would be read as a NUL, is refused with error 54
  /// and closed again, the number free.
  void OpenTextForInput(int number, std::string_view name, Site site);

  /// The next item, at most 255 characters, valid until the next ReadItem
  /// or Close of `number`. Errors: 54 not open, 62 the data ends before or
  /// inside an item; a failed read delivers nothing.
  std::string_view ReadItem(int number, Site site);

  /// True when the data of `number` has ended; never reads. Error 54 when the
  /// number is not open.
  bool EndOfFile(int number, Site site);

  /// Closes `number`; does nothing when it is not open. A platform failure is
  /// raised after the number has been freed.
  void Close(int number, Site site);

  /// Closes every open number, ignoring failures (program end).
  void CloseAll();

 private:
  static constexpr std::size_t kBlockSize = 128;
  static constexpr std::size_t kItemLimit = 255;

  /// What an open number holds. `position` is kBlockSize once the block is
  /// used up; a block that the platform filled short ends at `block_size`.
  struct InputFile {
    int handle = -1;
    std::uint32_t length = 0;
    std::uint32_t bytes_read = 0;
    std::array<char, kBlockSize> block{};
    std::size_t block_size = 0;
    std::size_t position = 0;
    /// The item that ReadItem delivered last.
    std::array<char, kItemLimit> item{};
  };

  InputFile& Find(int number, Site site);
  CallResult ReadBlock(InputFile& file);
  /// The next character, or nullopt (the position unmoved) when the data has
  /// ended.
  std::optional<char> Take(InputFile& file, Site site);
  /// Takes, from the current block only, the ordinary characters up to the
  /// first of `kEnds` or the block's end, at most `room.size()` of them,
  /// into `room`; returns how many. Never reads from the file.
  template <char... kEnds>
  static std::size_t TakeRun(InputFile& file, std::span<char> room);
  /// Steps back over the character that Take delivered last.
  static void PutBack(InputFile& file) { --file.position; }
  /// Consumes the rest of a line end that began with `first` (CR or LF).
  void ConsumeLineEnd(InputFile& file, char first, Site site);

  FileSystem& files_;
  ErrorState& errors_;
  std::map<int, InputFile> open_;
};
