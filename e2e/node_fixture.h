#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/detached_run.h"
#include "e2e/tmux_screen.h"
#include "fakes/host_files.h"
#include "fakes/test_directory.h"

/// A node in a temporary directory of its own, removed after the test, and
/// brimsweep run in it in a terminal of its own.
class NodeTest : public ::testing::Test {
 protected:
  /// The host path of `relative` (slash-separated) in the node.
  std::filesystem::path Host(std::string_view relative) const;
  /// Writes `bytes` to the node's file `relative`, making the directories on
  /// the way.
  void Write(std::string_view relative, const std::string& bytes) const;
  /// The bytes of the node's file `relative`; empty when there is none.
  std::string Read(std::string_view relative) const;
  /// Every file under the node's directory `relative`, by its path there.
  Files Snapshot(std::string_view relative = "") const;

  /// Brimsweep in the node's directory, with `environment` and, for each name
  /// that it does not give, a default: drive C: at the node's root, COMSPEC
  /// naming brimcmd, TERM, LANG and PATH.
  TerminalRun RunBrimsweep(std::vector<std::string> environment = {}) const;
  /// The same run with no terminal at all, as under cron.
  DetachedRun RunBrimsweepDetached(std::vector<std::string> environment = {}) const;
  /// The command line and environment of both.
  TerminalCommand BrimsweepCommand(std::vector<std::string> environment) const;

  /// Environment entries that hold brimsweep in its first read of the node's
  /// AREAS.BBS (through the fault shim) until the node's file `release`
  /// exists: the run then has the screen, with the cursor hidden, and both
  /// preparatory commands have run.
  std::vector<std::string> HoldAreaListUntil(std::string_view release) const;

  /// Checks the header on rows 1 and 2.
  static void ExpectHeader(const Screen& screen);
  /// Checks that every cell of the screen shows `fg` on `bg`, without blink.
  static void ExpectEveryCellIn(const Screen& screen, int fg, int bg);
  /// Checks that row `row` holds the fatal report `report` in light grey on
  /// black, the rest of the row in the run's bright white on blue.
  static void ExpectFatalReport(const Screen& screen, int row, const std::string& report);
  /// Checks the screen that a sweep past the last row ends with: the message
  /// lines of the last 21 of `cleaned` (the DOS paths of the areas cleaned,
  /// in order, 21 at least) on rows 1 to 21, the closing line on row 23, the
  /// cursor at the start of row 24, the other rows blank, and every cell
  /// bright white on blue.
  static void ExpectScrolledSweepEnd(const Screen& screen, const std::vector<std::string>& cleaned);

  TestDirectory dir_{"node"};
  const std::filesystem::path node_ = dir_.Path();
};
