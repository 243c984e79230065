#include "services/text_input.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kNameLimit = 255;
constexpr char kEndOfData = 26;
constexpr char kCr = 13;
constexpr char kLf = 10;

constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighs = 0x8080808080808080U;

// The high bit of every byte of `word` that equals kEnd, and possibly of bytes
// above such a byte: the lowest bit set always marks a true match.
template <char kEnd>
std::uint64_t Matches(std::uint64_t word) {
  std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(kEnd));
  return (x - kOnes) & ~x & kHighs;
}

// The offset of the first of `bytes` that is one of kEnds, or its size.
// Eight bytes are looked at a time: the reader spends most of its time here.
template <char... kEnds>
std::size_t FindAny(std::span<const char> bytes) {
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (std::uint64_t found = (Matches<kEnds>(word) | ...); found != 0) {
      int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                           : std::countl_zero(found);
      return at + static_cast<std::size_t>(bit / 8);
    }
  }
  while (at < bytes.size() && ((bytes[at] != kEnds) && ...)) {
    ++at;
  }
  return at;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

}  // namespace

TextInput::TextInput(FileSystem& files, ErrorState& errors) : files_(files), errors_(errors) {}

void TextInput::OpenForInput(int number, std::string_view name, Site site) {
  if (name.empty()) {
    errors_.Raise(kBadFileName, site);
  }
  std::string dos_name(name.substr(0, kNameLimit));
  for (char& c : dos_name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (open_.contains(number)) {
    errors_.Raise(kFileAlreadyOpen, site);
  }
  auto slot = open_.end();
  try {
    slot = open_.try_emplace(number).first;
  } catch (const std::bad_alloc&) {
    errors_.Raise(kOutOfStringSpace, site);
  }
  InputFile& file = slot->second;

  CallResult result = files_.Open(dos_name, &file.handle);
  bool opened = result.Succeeded();
  if (opened) {
    result = files_.Length(file.handle, &file.length);
  }
  if (result.Succeeded()) {
    result = ReadBlock(file);
  }
  if (!result.Succeeded()) {
    // The open's own failure is the one to report, not the close's.
    if (opened) {
      files_.Close(file.handle);
    }
    open_.erase(slot);
    errors_.Check(result, site);
  }
}

void TextInput::OpenTextForInput(int number, std::string_view name, Site site) {
  OpenForInput(number, name, site);
  InputFile& file = open_.at(number);
  std::string_view start(file.block.data(), file.block_size);
  if (start.starts_with(kUtf16LittleEndianMark) || start.starts_with(kUtf16BigEndianMark)) {
    // The open's own close failing would only hide why the file is refused.
    files_.Close(file.handle);
    open_.erase(number);
    errors_.Raise(kBadFileMode, site);
  }
  if (start.starts_with(kUtf8Mark)) {
    file.position = kUtf8Mark.size();
  }
}

std::string_view TextInput::ReadItem(int number, Site site) {
  InputFile& file = Find(number, site);
  // Each open file keeps room for one item, so that reading costs no
  // allocation however long the file.
  std::array<char, kItemLimit>& buffer = file.item;
  std::size_t size = 0;
  auto item = [&] { return std::string_view(buffer.data(), size); };

  std::optional<char> c;
  do {
    c = Take(file, site);
  } while (c && *c == ' ');
  if (!c) {
    errors_.Raise(kInputPastEnd, site);
  }

  if (*c == '"') {
    while (true) {
      size += TakeRun<'"', kEndOfData>(file, std::span(buffer).subspan(size));
      // A full item ends here, before its closing quote.
      if (size == kItemLimit) {
        return item();
      }
      c = Take(file, site);
      if (!c) {
        errors_.Raise(kInputPastEnd, site);
      }
      if (*c == '"') {
        break;
      }
      buffer[size++] = *c;
    }
    do {
      c = Take(file, site);
    } while (c && (*c == ' ' || *c == '\t'));
    if (!c || *c == ',') {
      return item();
    }
    if (*c == kCr || *c == kLf) {
      ConsumeLineEnd(file, *c, site);
    } else {
      PutBack(file);
    }
    return item();
  }

  while (true) {
    if (*c == ',') {
      return item();
    }
    if (*c == kCr || *c == kLf) {
      ConsumeLineEnd(file, *c, site);
      return item();
    }
    buffer[size++] = *c;
    size += TakeRun<',', kCr, kLf, kEndOfData>(file, std::span(buffer).subspan(size));
    if (size == kItemLimit) {
      return item();
    }
    c = Take(file, site);
    if (!c) {
      errors_.Raise(kInputPastEnd, site);
    }
  }
}

bool TextInput::EndOfFile(int number, Site site) {
  const InputFile& file = Find(number, site);
  if (file.position < kBlockSize) {
    return file.position >= file.block_size || file.block[file.position] == kEndOfData;
  }
  // The next block is not looked at: the length taken at open decides.
  return file.bytes_read >= file.length;
}

void TextInput::Close(int number, Site site) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    return;
  }
  int handle = it->second.handle;
  open_.erase(it);
  errors_.Check(files_.Close(handle), site);
}

void TextInput::CloseAll() {
  for (const auto& [number, file] : open_) {
    files_.Close(file.handle);
  }
  open_.clear();
}

TextInput::InputFile& TextInput::Find(int number, Site site) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    errors_.Raise(kBadFileMode, site);
  }
  return it->second;
}

CallResult TextInput::ReadBlock(InputFile& file) {
  std::size_t count = 0;
  CallResult result = files_.Read(file.handle, file.block, &count);
  if (result.Succeeded()) {
    file.block_size = count;
    file.bytes_read += static_cast<std::uint32_t>(count);
    file.position = 0;
  }
  return result;
}

std::optional<char> TextInput::Take(InputFile& file, Site site) {
  if (file.position == kBlockSize) {
    // A failed read leaves the block used up, so reading on retries it.
    errors_.Check(ReadBlock(file), site);
  }
  if (file.position >= file.block_size || file.block[file.position] == kEndOfData) {
    return std::nullopt;
  }
  return file.block[file.position++];
}

template <char... kEnds>
std::size_t TextInput::TakeRun(InputFile& file, std::span<char> room) {
  std::size_t end = std::min(file.block_size, file.position + room.size());
  std::span<const char> rest(file.block.data() + file.position, end - file.position);
  std::size_t count = FindAny<kEnds...>(rest);
  std::memcpy(room.data(), rest.data(), count);
  file.position += count;
  return count;
}

void TextInput::ConsumeLineEnd(InputFile& file, char first, Site site) {
  if (first == kLf) {
    std::optional<char> c = Take(file, site);
    if (!c) {
      return;
    }
    if (*c != kCr && *c != kLf) {
      PutBack(file);
      return;
    }
  }
  while (std::optional<char> c = Take(file, site)) {
    if (*c != kLf) {
      PutBack(file);
      return;
    }
  }
}
