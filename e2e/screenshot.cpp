// Pictures of the screen for the README: the sample node's sweep and a fatal
// report, each run in a terminal of its own and drawn as SVG.
//
//   screenshot DIR           writes DIR/sweep.svg and DIR/fatal-report.svg
//   screenshot --check DIR   fails, naming the first differing cell, when
//                            those are not what the current build shows

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "e2e/screen_svg.h"
#include "e2e/tmux_screen.h"
#include "fakes/host_files.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
  std::string_view file;
  /// The sample node's file left out of the run; empty for none.
  std::string_view left_out;
};

// The PC's 80-column text screen.
constexpr int kWidth = 80;
constexpr int kHeight = 25;

constexpr Picture kPictures[] = {{"sweep.svg", ""}, {"fatal-report.svg", "bswp.cfg"}};

// A copy of the sample node, removed with this object.
class NodeCopy {
 public:
  NodeCopy() {
    std::string name = (fs::temp_directory_path() / "brim-screenshot-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = name;
    fs::copy(SAMPLE_NODE_PATH, path_, fs::copy_options::recursive);
  }
  NodeCopy(const NodeCopy&) = delete;
  NodeCopy& operator=(const NodeCopy&) = delete;
  ~NodeCopy() {
    std::error_code error;
    fs::remove_all(path_, error);
  }

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The picture of one run of brimsweep in the sample node, as the demo runs it.
std::string Take(const Picture& picture) {
  NodeCopy node;
  if (!picture.left_out.empty()) {
    fs::remove(node.Path() / picture.left_out);
  }
  // Drive C: is the current directory, so that no path the run can show
  // depends on where the copy lies.
  std::string comspec = std::string("COMSPEC=") + BRIMCMD_PATH;
  TerminalRun run = RunInTerminal(
      {{BRIMSWEEP_PATH},
       {"TERM=tmux-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "DOS_DRIVE_C=.", comspec},
       node.Path().string(),
       kWidth,
       kHeight});
  if (!run.finished || run.exit_code != 0) {
    throw std::runtime_error(std::string(picture.file) + ": the run did not end with exit code 0");
  }
  return SvgFromScreen(run.screen);
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view first = argc > 1 ? argv[1] : "";
  bool check = first == "--check";
  if (argc != (check ? 3 : 2)) {
    std::cerr << "usage: screenshot [--check] DIRECTORY\n";
    return 2;
  }
  fs::path directory = argv[check ? 2 : 1];
  try {
    bool same = true;
    for (const Picture& picture : kPictures) {
      std::string svg = Take(picture);
      fs::path path = directory / picture.file;
      if (!check) {
        std::ofstream out(path, std::ios::binary);
        if (!(out << svg) || !out.flush()) {
          throw std::runtime_error("cannot write " + path.string());
        }
        std::cout << "wrote " << path.string() << "\n";
        continue;
      }
      std::string difference = FirstSvgDifference(ReadHostFile(path), svg, kWidth, kHeight);
      if (!difference.empty()) {
        std::cerr << path.string() << " differs from the screen at " << difference << "\n";
        same = false;
      }
    }
    if (!same) {
      std::cerr << "scripts/screenshot makes the pictures again from this build\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "screenshot: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
