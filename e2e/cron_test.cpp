// Brimsweep with no terminal, as cron runs it: what the operator would have
// seen and must not miss reaches standard error; the exit code stays 0. And
// the README's crontab lines, run exactly as written after either install.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

using CronTest = NodeTest;

constexpr const char* kConfig = "C:\r\nREM\r\nREM\r\nREM\r\n";

TEST_F(CronTest, WhatTheOperatorMustNotMissGoesToStandardError) {
  std::string past_table;
  for (int i = 1; i <= 103; ++i) {
    past_table += "C:\\ ROOT\r\n";
  }
  struct Case {
    std::string name;
    const char* config;
    std::string areas;
    std::string standard_error;
  } cases[] = {
      {"no configuration", nullptr, "", "brimsweep: Error 53  at pgm-ctr: 200 \n"},
      {"an area list of host paths", kConfig, "/srv/msgs/bad BAD\n/srv/msgs/tech TECH\n",
       "brimsweep: AREAS.BBS holds no area from the third on, so none is swept (areas: 0)\n"},
      {"two areas", kConfig, "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\n",
       "brimsweep: AREAS.BBS holds no area from the third on, so none is swept (areas: 2)\n"},
      {"an area list that ends early", kConfig, "C:\\A A\r\nC:\\B B",
       "brimsweep: Error 62  at pgm-ctr: 420 \n"},
      {"areas whose directories are all missing", kConfig,
       "C:\\A A\r\nC:\\B B\r\nC:\\C C\r\nQ:\\D D\r\n",
       "brimsweep: AREAS.BBS names areas from the third on, but not one of their directories "
       "exists (areas: 2; drives: C:=" +
           node_.string() + ")\n"},
      {"one area directory there", kConfig, "C:\\A A\r\nC:\\B B\r\nC:\\C C\r\nC:\\ ROOT\r\n", ""},
      {"areas past the table", kConfig, past_table,
       "brimsweep: Areas past the 100th not swept: 3\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Host("bswp.cfg"));
    if (c.config != nullptr) {
      Write("bswp.cfg", c.config);
    }
    Write("areas.bbs", c.areas);
    DetachedRun run = RunBrimsweepDetached();
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.standard_output, "") << c.name;
    EXPECT_EQ(run.standard_error, c.standard_error) << c.name;
  }
}

// A crontab as the README shows it: its variable lines and its jobs'
// commands.
struct Crontab {
  std::vector<std::string> variables;
  std::vector<std::string> commands;
};

// Every fenced block of the README that holds a crontab job.
std::vector<Crontab> ReadmeCrontabs() {
  std::ifstream in(README_PATH);
  std::vector<Crontab> crontabs;
  static const std::regex job(R"((\S+\s+){5}(.*))");
  static const std::regex variable(R"([A-Z_]+=.*)");
  std::string line;
  bool inside = false;
  Crontab block;
  while (std::getline(in, line)) {
    if (line.starts_with("```")) {
      if (inside && !block.commands.empty()) {
        crontabs.push_back(block);
      }
      inside = !inside;
      block = {};
      continue;
    }
    std::smatch match;
    if (!inside) {
      continue;
    }
    if (std::regex_match(line, variable)) {
      block.variables.push_back(line);
    } else if (line.starts_with("15 4 * * *") && std::regex_match(line, match, job)) {
      block.commands.push_back(match[2].str());
    }
  }
  return crontabs;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The README's crontabs run as cron runs a job (/bin/sh -c, an environment
// of the crontab's variables, HOME, LOGNAME, SHELL and, unless the crontab
// sets it, PATH=/usr/bin:/bin) on a node at /srv/node, after the package's
// install into /usr and after `cmake --install` into /usr/local. Each runs in
// a private mount namespace, where the install is laid over /usr/bin or
// mounted on /usr/local/bin and the node on /srv/node: the machine's own
// directories are never touched.
TEST_F(CronTest, TheReadmesCrontabLinesRunAsWrittenAfterEitherInstall) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mount namespaces need root";
  }
  std::vector<Crontab> crontabs = ReadmeCrontabs();
  ASSERT_EQ(crontabs.size(), 2U) << "the README's crontabs: the sweep, and the nightly wrapper";
  ASSERT_TRUE(fs::is_directory("/srv"));

  TestDirectory installs("installs");
  struct Install {
    std::string name;
    std::string prefix;
    std::string mount;  // how the installed programs reach their place
  } kinds[] = {
      {"package", "/usr",
       "mount -t overlay overlay -o lowerdir=" + installs.Path().string() +
           "/package/usr/bin:/usr/bin /usr/bin"},
      {"cmake", "/usr/local",
       "mkdir -p /usr/local/bin && mount --bind " + installs.Path().string() +
           "/cmake/usr/local/bin /usr/local/bin"},
  };
  for (const Install& kind : kinds) {
    DetachedRun install =
        RunDetached({{CMAKE_COMMAND_PATH, "--install", BUILD_DIR_PATH, "--prefix", kind.prefix},
                     {"DESTDIR=" + (installs.Path() / kind.name).string(), "PATH=/usr/bin:/bin"},
                     ""});
    ASSERT_EQ(install.exit_code, 0) << install.standard_output << install.standard_error;
  }

  for (const Install& kind : kinds) {
    for (const Crontab& crontab : crontabs) {
      for (const std::string& command : crontab.commands) {
        SCOPED_TRACE(kind.name + ": " + command);
        fs::remove_all(node_);
        fs::create_directories(node_);
        // The preparatory command converts a tosser's list of host paths.
        Write("bswp.cfg",
              "C:\r\nbrimareas --netmail C:\\MSGS\\NETMAIL --bad C:\\MSGS\\BAD hosts.txt "
              "AREAS.BBS\r\nREM\r\nREM\r\n");
        Write("hosts.txt",
              "/srv/node/msgs/netmail NETMAIL\n/srv/node/msgs/bad BAD\n/srv/node/msgs/tech TECH\n");
        Write("bswp.dat", "template\n");
        Write("msgs/netmail/2.msg", "mail\n");
        Write("msgs/bad/2.msg", "mail\n");
        Write("msgs/tech/2.msg", "mail\n");
        Write("crashmail.prefs", "");
        fs::create_directories(Host("bin"));
        fs::copy_file(CRASHMAIL_EXAMPLE_PATH "/nightly-sweep", Host("bin/nightly-sweep"));
        fs::permissions(Host("bin/nightly-sweep"), fs::perms::owner_all);

        std::string environment;
        bool path_set = false;
        for (const std::string& entry : crontab.variables) {
          environment += " " + Quoted(entry);
          path_set = path_set || entry.starts_with("PATH=");
        }
        if (!path_set) {
          environment += " PATH=/usr/bin:/bin";
        }
        std::string script = kind.mount + " && mount -t tmpfs tmpfs /srv && mkdir /srv/node && " +
                             "mount --bind " + Quoted(node_.string()) + " /srv/node && cd / && " +
                             "exec env -i HOME=/root LOGNAME=root SHELL=/bin/sh" + environment +
                             " /bin/sh -c " + Quoted(command);
        DetachedRun run = RunDetached(
            {{"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script},
             {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"},
             ""});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.standard_output, "");
        EXPECT_EQ(run.standard_error, "");
        EXPECT_NE(Read("AREAS.BBS").find("C:\\msgs\\tech TECH\r\n"), std::string::npos)
            << Read("AREAS.BBS");
        EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
        EXPECT_EQ(Read("msgs/bad/Lastread"), "");
        EXPECT_NE(Read("sweep.log").find("\tbrimsweep\tend\tcleaned 1\tskipped 0\t"),
                  std::string::npos)
            << Read("sweep.log");
      }
    }
  }
}

}  // namespace
