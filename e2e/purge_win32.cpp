// The Windows node's cleaning tool in the tests: PURGE.EXE /K,N DIR keeps
// 1.msg (the area's high-water mark) and the N highest-numbered messages of
// the area directory DIR, and deletes the other numbered messages. Each call
// adds its arguments as one line to the file named by BRIM_CALLS, when set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Purge(int argc, char** argv) {
  if (const char* calls = std::getenv("BRIM_CALLS")) {
    std::ofstream log(calls, std::ios::app | std::ios::binary);
    for (int i = 1; i < argc; ++i) {
      log << (i > 1 ? " " : "") << argv[i];
    }
    log << "\r\n";
  }
  std::string keep_switch = argc == 3 ? argv[1] : "";
  if (!keep_switch.starts_with("/K,") || keep_switch.size() == 3 ||
      keep_switch.find_first_not_of("0123456789", 3) != std::string::npos) {
    std::fputs("usage: PURGE.EXE /K,count DIRECTORY\n", stderr);
    return 2;
  }
  std::size_t keep = std::stoul(keep_switch.substr(3));
  fs::path dir = argv[2];
  std::error_code error;
  std::vector<unsigned long> numbers;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : "";
    bool numbered = !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos;
    std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (numbered && extension == ".msg" && entry.is_regular_file()) {
      numbers.push_back(std::stoul(stem));
    }
  }
  if (error) {
    std::fprintf(stderr, "PURGE.EXE: no such area: %s\n", argv[2]);
    return 1;
  }
  std::erase(numbers, 1UL);
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t i = 0; i + keep < numbers.size(); ++i) {
    fs::remove(dir / (std::to_string(numbers[i]) + ".msg"), error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Purge(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "PURGE.EXE: %s\n", error.what());
    return 1;
  }
}
