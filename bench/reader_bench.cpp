// How fast AREAS.BBS is read: through the reader and the area rule, as a
// sweep reads it, beside plain reads of the same file in 128-byte and in
// 64 KiB pieces. The file is generated once, about 10 MB, in a temporary
// directory that is the current directory while the benchmarks run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/areas_file.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "run/area_list.h"
#include "services/errors.h"
#include "services/text_input.h"

namespace {

constexpr std::uint64_t kFileBytes = std::uint64_t{10} * 1000 * 1000;

// The bare file name is looked up in the current directory, so this works only between the writing
// of the file and the change back in main. A missing file throws.
std::int64_t FileBytes() {
  return static_cast<std::int64_t>(std::filesystem::file_size("AREAS.BBS"));
}

// The file system object is made once, before the timed loop. Each round then builds its own
// ErrorState, TextInput and AreaList, so a round starts from an empty list and pays for the whole
// read.
void ReadThroughReader(benchmark::State& state) {
  std::unique_ptr<FileSystem> files = OpenPlatformFileSystem(ProgramEnvironment());
  int area_count = 0;
  while (state.KeepRunning()) {
    ErrorState errors;
    TextInput input(*files, errors);
    AreaList areas;
    CollectAreas(input, areas);
    // Copied out because `areas` ends with the round, while the counter is set after the loop.
    area_count = areas.AreaCount();
    benchmark::DoNotOptimize(areas.PastTableCount());
  }
  state.counters["areas"] = static_cast<double>(area_count);
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

void ReadPlain(benchmark::State& state) {
  // The piece size is the benchmark's argument: 128 or 65536 bytes.
  std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
  while (state.KeepRunning()) {
    int fd = ::open("AREAS.BBS", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open AREAS.BBS");
      break;
    }
    std::uint64_t sum = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
      // One byte of each piece goes into the sum, which gives the data a use at a cost that does
      // not grow with the piece size.
      sum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(n) - 1]);
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  // Each round reads the file once from start to end, so rounds times file size is what the
  // library turns into a rate.
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

BENCHMARK(ReadThroughReader)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPlain)->Arg(128)->Arg(std::int64_t{64} * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows. Checked before the directory is made, so this
  // exit leaves nothing behind.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  // The process id keeps runs at the same time out of each other's directory.
  std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                    ("brimsweep-reader-bench." + std::to_string(::getpid()));
  std::filesystem::create_directory(directory);
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  std::uint64_t lines = 0;
  {
    // The inner block closes the stream, and so flushes it, before FileBytes asks for the size.
    std::ofstream out("AREAS.BBS", std::ios::binary);
    lines = WriteAreasFile(out, kFileBytes);
  }
  benchmark::AddCustomContext(
      "AREAS.BBS", std::to_string(FileBytes()) + " bytes, " + std::to_string(lines) + " lines");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Stepping out first means the process does not stand in the directory it removes.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return 0;
}
