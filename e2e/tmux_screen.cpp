/*
 * Runs programs in detached tmux sessions, each on a private server, and reads the pane back as a
 * grid of cells with a cursor. RunInTerminal runs one command to its end, with the pane title as
 * the signal, while ShellSession keeps a shell open and sends it keys. Both capture through
 * CaptureScreen, whose text ParseCapture splits into cells while ApplySgr tracks the attributes.
 * The session is named "run" on each server, and the `-t run` targets depend on that name.
 */
#include "e2e/tmux_screen.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/run_tool.h"
#include "fakes/host_files.h"

namespace {

constexpr std::string_view kDoneTitle = "brim-run-done";
constexpr auto kLongestWait = std::chrono::seconds(30);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text becomes '',
// which is still one argument.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Strips line ends only; trailing spaces stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

// One private tmux server, ended with the object. A command that fails ends
// the test at once, saying why: a server that is gone stays gone, and waiting
// on it would only repeat the failure until the wait runs out.
class TmuxServer {
 public:
  // The process id keeps concurrent test processes apart, the counter the servers within one
  // process.
  TmuxServer()
      : socket_("brim-e2e-" + std::to_string(getpid()) + "-" + std::to_string(next_number_++)) {}
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;
  // The server leaves its socket file behind.
  ~TmuxServer() {
    // Only a running server can tell its socket path, so this comes before kill-server. Tmux is
    // called directly because Run would throw from a destructor when the server is already gone.
    std::string socket_path = Trimmed(Tmux({"display", "-p", "#{socket_path}"}).standard_output);
    Tmux({"kill-server"});
    if (!socket_path.empty()) {
      std::filesystem::remove(socket_path);
    }
  }

  // What the tmux command `args` wrote; throws when it fails.
  std::string Run(const std::vector<std::string>& args) const {
    ToolRun run = Tmux(args);
    if (run.exit_code == 0) {
      return run.standard_output;
    }
    std::string command = "tmux";
    for (const std::string& arg : args) {
      command += " " + arg;
    }
    // A negative exit code means that there was no tmux run to quote an error from.
    std::string said =
        run.exit_code < 0 ? "tmux could not be started" : Trimmed(run.standard_error);
    // tmux words it differently as the server goes: ask it once more.
    if (run.exit_code > 0 && Tmux({"has-session", "-t", "run"}).exit_code != 0) {
      said = "the test's tmux server is gone (" + said + ")";
    }
    throw std::runtime_error(command + ": " + said);
  }

 private:
  ToolRun Tmux(std::vector<std::string> args) const {
    // `-L` selects this object's own socket, and `-f /dev/null` keeps the user's tmux
    // configuration from changing what the tests see.
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunTool(args);
  }

  static inline int next_number_ = 0;
  std::string socket_;
};

namespace {

// `attrs` carries the attributes in force; its text is not used.
void ApplySgr(ScreenCell& attrs, std::string_view params) {
  // Splits the parameters at every character that is not a digit. A missing number counts as 0, so
  // "1;;31" gives 1, 0, 31, and an empty string gives a single 0, the reset.
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0) {
      attrs = ScreenCell{};
    } else if (v == 1) {
      attrs.bold = true;
    } else if (v == 4) {
      attrs.underline = true;
    } else if (v == 5 || v == 6) {
      attrs.blink = true;
    } else if (v == 7) {
      attrs.reverse = true;
    } else if (v == 22) {
      attrs.bold = false;
    } else if (v == 24) {
      attrs.underline = false;
    } else if (v == 25) {
      attrs.blink = false;
    } else if (v == 27) {
      attrs.reverse = false;
    } else if (v >= 30 && v <= 37) {
      attrs.fg = v - 30;
    } else if (v >= 40 && v <= 47) {
      attrs.bg = v - 40;
    } else if (v >= 90 && v <= 97) {
      // The bright colours follow the eight plain ones: 97 becomes 15.
      attrs.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      attrs.bg = v - 100 + 8;
    } else if (v == 39) {
      attrs.fg = -1;
    } else if (v == 49) {
      attrs.bg = -1;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? attrs.fg : attrs.bg) = values[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be read as attributes. In
      // 38;5;200;48;5;17 the loop goes on at 48.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
      // A direct colour is not one of the numbered ones.
      (v == 38 ? attrs.fg : attrs.bg) = 256;
      // Steps over the 2 and the three colour components.
      i += 4;
    }
  }
}

// The pane's screen and cursor as they stand.
Screen CaptureScreen(const TmuxServer& tmux, int width, int height) {
  // `-e` keeps the escape sequences that carry the attributes, and `-N` keeps trailing spaces,
  // which may have a background colour.
  Screen screen =
      ParseCapture(tmux.Run({"capture-pane", "-p", "-e", "-N", "-t", "run"}), width, height);
  std::istringstream cursor(
      tmux.Run({"display", "-p", "-t", "run", "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
  int x = -1;
  int y = -1;
  int flag = 0;
  cursor >> x >> y >> flag;
  // tmux counts the cursor position from 0, Screen from 1.
  screen.cursor_column = x + 1;
  screen.cursor_row = y + 1;
  screen.cursor_visible = flag == 1;
  return screen;
}

}  // namespace

const ScreenCell& Screen::At(int row, int column) const {
  // The index is checked against the whole grid, not the row: in a screen 80 wide, row 1, column
  // 81 is the first cell of row 2. An index outside the grid throws std::out_of_range.
  return cells.at(static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(column - 1));
}

// `length` counts cells; the result has more bytes than that when a cell holds a character outside
// ASCII.
std::string Screen::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += At(row, column + i).text;
  }
  return text;
}

std::string Screen::Row(int row) const {
  return Text(row, 1, width);
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool Screen::Shows(std::string_view text) const {
  for (int row = 1; row <= height; ++row) {
    if (Row(row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Walks the bytes once: SGR sequences change `attrs`, other escape sequences handled here are
// skipped, a newline starts the next row, and anything else fills a cell. Cells that the capture
// does not reach stay blank with default colours, and rows beyond `height` are ignored.
Screen ParseCapture(std::string_view capture, int width, int height) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  screen.cells.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  ScreenCell attrs;
  int row = 0;
  int column = 0;
  std::size_t i = 0;
  while (i < capture.size() && row < height) {
    auto byte = static_cast<unsigned char>(capture[i]);
    if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7e)) {
        ++end;
      }
      if (end < capture.size() && capture[end] == 'm') {
        ApplySgr(attrs, capture.substr(i + 2, end - i - 2));
      }
      // A sequence cut off by the end of the capture puts `i` past the end, which stops the loop.
      i = end + 1;
      continue;
    }
    if (byte == 0x1b && i + 1 < capture.size() && capture[i + 1] == ']') {
      // An operating system command ends with BEL, one byte, or with ESC and a backslash, two
      // bytes.
      std::size_t end = capture.find_first_of("\a\x1b", i + 2);
      i = end == std::string_view::npos ? capture.size() : end + (capture[end] == '\a' ? 1 : 2);
      continue;
    }
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    // The lead byte gives the length of the UTF-8 character: 0xE2 starts one of three bytes.
    std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (column < width) {
      ScreenCell& cell =
          screen.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(column)];
      // This copies the text of `attrs` as well, so the character has to be set after it.
      cell = attrs;
      cell.text = std::string(capture.substr(i, length));
    }
    ++column;
    i += length;
  }
  return screen;
}

TerminalRun RunInTerminal(const TerminalCommand& command) {
  std::filesystem::path files =
      std::filesystem::temp_directory_path() /
      ("brim-e2e-" + std::to_string(getpid()) + "-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(files);
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removed{files};
  std::filesystem::path out = files / "stdout";
  std::filesystem::path err = files / "stderr";
  std::filesystem::path rc = files / "rc";

  std::string line;
  // With `&&` a failed cd skips the command, and the exit code recorded below is then that of cd.
  if (!command.directory.empty()) {
    line += "cd " + Quoted(command.directory) + " && ";
  }
  line += "env -i";
  for (const std::string& entry : command.environment) {
    line += " " + Quoted(entry);
  }
  for (const std::string& arg : command.argv) {
    line += " " + Quoted(arg);
  }
  line += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
  // `$?` has to be saved before another command replaces it. The sleep that ends the line keeps
  // the pane, and so the server, alive while the screen is read.
  line += "; echo $? >" + Quoted(rc.string());
  // The title changes only after the exit code is safe in its file.
  line += "; printf '\\033]2;%s\\033\\\\' " + Quoted(kDoneTitle) + "; exec sleep 600";

  // Declared after `removed`, so it is destroyed first: the server ends before the directory its
  // pane writes to is deleted.
  TmuxServer tmux;
  // The lone ";" argument separates two tmux commands sent in one call; the manual window size
  // holds the pane to the size asked for.
  tmux.Run({"new-session", "-d", "-s", "run", "-x", std::to_string(command.width), "-y",
            std::to_string(command.height), line, ";", "set", "-g", "window-size", "manual"});

  TerminalRun run;
  auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  for (;;) {
    run.finished = Trimmed(tmux.Run({"display", "-p", "-t", "run", "#{pane_title}"})) == kDoneTitle;
    if (run.finished || std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  run.screen = CaptureScreen(tmux, command.width, command.height);
  // Without the done title the rc file may not be written yet, so exit_code keeps its -1.
  if (run.finished) {
    std::istringstream(ReadHostFile(rc)) >> run.exit_code;
  }
  run.standard_output = ReadHostFile(out);
  run.standard_error = ReadHostFile(err);
  return run;
}

ShellSession::ShellSession(int width, int height)
    : tmux_(std::make_unique<TmuxServer>()), width_(width), height_(height) {
  tmux_->Run({"new-session", "-d", "-s", "run", "-x", std::to_string(width), "-y",
              std::to_string(height),
              "env -i PS1='$ ' TERM=tmux-256color bash --norc --noprofile -i", ";", "set", "-g",
              "window-size", "manual"});
}

// Defined here because unique_ptr needs the complete TmuxServer to delete it.
ShellSession::~ShellSession() = default;

void ShellSession::Type(std::string_view text) const {
  // `-l` sends the text literally: "Enter" is typed as five letters, whereas Press sends the key.
  tmux_->Run({"send-keys", "-t", "run", "-l", std::string(text)});
}

void ShellSession::Press(std::string_view key) const {
  tmux_->Run({"send-keys", "-t", "run", std::string(key)});
}

void ShellSession::Resize(int width, int height) {
  tmux_->Run(
      {"resize-window", "-t", "run", "-x", std::to_string(width), "-y", std::to_string(height)});
  // Stored only once tmux has accepted the size, since Capture lays out its grid by these fields.
  width_ = width;
  height_ = height;
}

Screen ShellSession::Capture() const {
  return CaptureScreen(*tmux_, width_, height_);
}

bool ShellSession::WaitFor(const std::function<bool(const Screen&)>& ready) const {
  auto deadline = std::chrono::steady_clock::now() + kLongestWait;
  // The screen is checked at least once, and an error thrown by Capture ends the wait.
  while (!ready(Capture())) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}
