// libFuzzer target over the reader and the area rule: whatever bytes
// AREAS.BBS and BSWP.CFG hold, the run gets items, areas or error 62, or,
// for a file in UTF-16, error 54 at its open, and nothing else.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dos/area_rules.h"
#include "fakes/fake_files.h"
#include "run/area_list.h"
#include "run/config.h"
#include "services/text_input.h"

namespace {

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Every item is a run of the file's data: its bytes before the first 26.
void RequireFromData(std::string_view data, std::string_view item) {
  Require(item.size() <= 255);
  Require(data.find(item) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string file(reinterpret_cast<const char*>(bytes), size);
  std::string_view data(file);
  data = data.substr(0, data.find('\x1a'));
  bool utf16 = data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF");

  // The area list's loop, item by item, so that each item can be checked.
  std::vector<std::string> paths;
  bool failed = false;
  {
    FakeFiles files;
    ErrorState errors;
    TextInput input(files, errors);
    files.Add("AREAS.BBS", file);
    std::size_t reads = 0;
    try {
      input.OpenTextForInput(1, "AREAS.BBS", Site::kAreasOpen);
      while (!input.EndOfFile(1, Site::kAreasEndTest)) {
        // Each read consumes at least one byte, so the loop ends.
        Require(++reads <= size);
        std::string_view item = input.ReadItem(1, Site::kAreasRead);
        RequireFromData(data, item);
        if (auto path = AreaPath(item)) {
          Require(path->size() <= 44);
          paths.emplace_back(*path);
        }
      }
    } catch (const FatalError& e) {
      Require(utf16 ? e.number == 54 && e.location == static_cast<std::int32_t>(Site::kAreasOpen)
                    : e.number == 62 && e.location == static_cast<std::int32_t>(Site::kAreasRead));
      failed = true;
    }
  }

  {
    FakeFiles files;
    ErrorState errors;
    TextInput input(files, errors);
    files.Add("AREAS.BBS", file);
    AreaList areas;
    try {
      CollectAreas(input, areas);
      Require(!failed && files.OpenCount() == 0);
    } catch (const FatalError& e) {
      Require(failed && e.number == (utf16 ? 54 : 62));
    }
    std::size_t stored = std::min(paths.size(), std::size_t{AreaList::kDefaultSlots});
    Require(static_cast<std::size_t>(areas.AreaCount()) == stored);
    Require(static_cast<std::size_t>(areas.PastTableCount()) == paths.size() - stored);
    for (int slot = 1; slot <= areas.AreaCount(); ++slot) {
      Require(areas.Area(slot) == paths[static_cast<std::size_t>(slot - 1)]);
    }
  }

  {
    FakeFiles files;
    ErrorState errors;
    TextInput input(files, errors);
    files.Add("BSWP.CFG", file);
    try {
      RunConfig config = ReadConfiguration(input);
      for (const std::string* item : {&config.TemplateDir, &config.QuietPreCommand,
                                      &config.PreCommand, &config.CleanCommand}) {
        RequireFromData(data, *item);
      }
      Require(!utf16 && files.OpenCount() == 0);
    } catch (const FatalError& e) {
      Require(e.number == (utf16 ? 54 : 62));
    }
  }
  return 0;
}
