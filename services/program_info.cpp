/*
 * Answers a request for help or the version before a program starts its own work.
 * AnswerInfoRequest reads the arguments, builds the text and writes it, and turns the outcome into
 * an exit status.
 */
#include "services/program_info.h"

#include <cstdio>

#include "services/version.h"

InfoRequest ReadInfoRequest(int argc, const char* const* argv, bool slash_help) {
  // argv[1] may be read only after this check.
  if (argc != 2) {
    return InfoRequest::kNone;
  }
  std::string_view argument = argv[1];
  if (argument == "--help" || (slash_help && argument == "/?")) {
    return InfoRequest::kHelp;
  }
  if (argument == "--version") {
    return InfoRequest::kVersion;
  }
  return InfoRequest::kNone;
}

std::string InfoText(const ProgramInfo& info, InfoRequest request) {
  // BRIM_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  std::string version_line = std::string(info.name) + " " BRIM_VERSION "\n";
  if (request == InfoRequest::kHelp) {
    return std::string(info.help) + "\n" + version_line;
  }
  return version_line;
}

bool WriteInfo(const ProgramInfo& info, InfoRequest request) {
  std::string text = InfoText(info, request);
  // A help text lost to a full disk or a closed pipe must not look delivered.
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands first so that it runs even after a short write; buffered output may fail only
  // here.
  return std::fflush(stdout) == 0 && written;
}

std::optional<int> AnswerInfoRequest(const ProgramInfo& info, int argc, const char* const* argv) {
  InfoRequest request = ReadInfoRequest(argc, argv, info.slash_help);
  if (request == InfoRequest::kNone) {
    return std::nullopt;
  }
  return WriteInfo(info, request) ? 0 : 1;
}
