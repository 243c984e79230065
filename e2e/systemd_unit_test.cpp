// The package's systemd units: they verify, and the service's command, as
// systemd hands it to /bin/sh, sweeps the node of its configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/node_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnits = PACKAGING_PATH "/systemd";

// The values of `key` in the unit file `path`, in their order.
std::vector<std::string> UnitValues(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::vector<std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key + "=")) {
      values.push_back(line.substr(key.size() + 1));
    }
  }
  return values;
}

// `text` with systemd's specifier %i and its escape $$ resolved, as systemd
// resolves them for the instance `instance`.
std::string Resolved(const std::string& text, const std::string& instance) {
  return std::regex_replace(std::regex_replace(text, std::regex("%i"), instance),
                            std::regex(R"(\$\$)"), "$");
}

using SystemdUnitTest = NodeTest;

TEST_F(SystemdUnitTest, TheUnitsVerify) {
  ASSERT_TRUE(fs::exists("/usr/bin/systemd-analyze")) << "scripts/setup test installs systemd";
  for (const char* kind : {"service", "timer"}) {
    fs::copy_file(std::string(kUnits) + "/brimsweep@." + kind,
                  Host(std::string("brimsweep@fido.") + kind));
  }
  // The manual page is checked once it is installed, by scripts/check-package.
  DetachedRun run =
      RunDetached({{"/usr/bin/systemd-analyze", "verify", "--man=no",
                    Host("brimsweep@fido.service").string(), Host("brimsweep@fido.timer").string()},
                   {"PATH=/usr/bin:/bin"},
                   ""});
  EXPECT_EQ(run.exit_code, 0) << run.standard_output << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
}

TEST_F(SystemdUnitTest, TheServiceSweepsTheNodeOfItsConfiguration) {
  std::string service = std::string(kUnits) + "/brimsweep@.service";
  std::vector<std::string> exec = UnitValues(service, "ExecStart");
  ASSERT_EQ(exec.size(), 1U);
  std::smatch shell;
  std::string command = Resolved(exec[0], "fido");
  ASSERT_TRUE(std::regex_match(command, shell, std::regex("/bin/sh -c '(.*)'"))) << command;
  EXPECT_EQ(UnitValues(service, "User"), std::vector<std::string>{"%i"});
  EXPECT_EQ(UnitValues(service, "EnvironmentFile"),
            std::vector<std::string>{"/etc/brimsweep/%i.conf"});

  Write("BSWP.CFG", "C:\r\nREM\r\nREM\r\nREM\r\n");
  Write("AREAS.BBS", "C:\\MSGS\\NETMAIL NETMAIL\r\nC:\\MSGS\\BAD BAD\r\nC:\\MSGS\\TECH TECH\r\n");
  Write("BSWP.DAT", "template\n");
  Write("msgs/tech/2.msg", "a message\n");

  // The environment as systemd makes it: its PATH for services (the build
  // standing in for the install), the unit's Environment=, then the example
  // configuration, which overrides it, made this node's.
  std::string build = fs::path(BRIMSWEEP_PATH).parent_path().string();
  std::vector<std::string> environment = {"PATH=" + build +
                                          ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin"};
  // A later setting of a name replaces the earlier one.
  auto set = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& old) { return old.starts_with(name); });
    environment.push_back(entry);
  };
  for (const std::string& entry : UnitValues(service, "Environment")) {
    set(Resolved(entry, "fido"));
  }
  std::ifstream example(PACKAGING_PATH "/brimsweep.conf");
  std::string line;
  while (std::getline(example, line)) {
    if (line.starts_with("BRIM_NODE=") || line.starts_with("DOS_DRIVE_C=")) {
      set(line.substr(0, line.find('=') + 1) + node_.string());
    } else if (!line.empty() && !line.starts_with("#")) {
      set(line);
    }
  }
  set("BRIMSWEEP_LOG=" + Host("sweep.log").string());
  DetachedRun run = RunDetached({{"/bin/sh", "-c", shell[1].str()}, environment, "/"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(Read("msgs/tech/Lastread"), "template\n");
  EXPECT_NE(Read("sweep.log").find("\tbrimsweep\tend\tcleaned 1\t"), std::string::npos)
      << Read("sweep.log");

  // Without BRIM_NODE it names the file to set it in.
  run = RunDetached({{"/bin/sh", "-c", shell[1].str()}, {"PATH=/usr/bin:/bin"}, "/"});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.standard_error.find("BRIM_NODE: is not set in /etc/brimsweep/fido.conf"),
            std::string::npos)
      << run.standard_error;
}

}  // namespace
