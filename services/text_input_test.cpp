/*
 * Runs the text reader against in-memory files and compares what it returns with written-out
 * transcripts. A Reader joins the fake files, an error state and the reader; Loop and Reads turn a
 * reading session into one string of bracketed items that closes with "end" or with the error. The
 * table tests feed bytes through these two, while the later tests check opens, block reads, faults
 * and closes against the fake's call log and open count. Errors are compared with the number of
 * the site passed to the call, so a case also pins the step that raised them.
 */
#include "services/text_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_files.h"

namespace {

// The error a call raised as "error N at L", or "" when it returned.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    // Only FatalError is turned into text; another exception would leave this function and fail
    // the test.
    action();
  } catch (const FatalError& e) {
    return "error " + std::to_string(e.number) + " at " + std::to_string(e.location);
  }
  return "";
}

// An item as the tables write it, with the reader's special bytes named.
std::string Show(std::string_view item) {
  std::string shown = "[";
  for (char c : item) {
    switch (c) {
      case '\r':
        shown += "<CR>";
        break;
      case '\n':
        shown += "<LF>";
        break;
      case '\t':
        shown += "<TAB>";
        break;
      // Ctrl+Z, which DOS text files use as an end mark, would be invisible in a failure message.
      case 26:
        shown += "<^Z>";
        break;
      default:
        shown += c;
    }
  }
  return shown + "]";
}

// Makes items long enough to reach the 255-character cut and the 128-byte block boundary.
std::string Xs(std::size_t n) {
  return std::string(n, 'X');
}

// A reader over the in-memory files, with the run's one error state.
struct Reader {
  // The reader is built from the two members before it, so this order must stay: members are
  // initialised from top to bottom and destroyed in reverse.
  FakeFiles files;
  ErrorState errors;
  TextInput input{files, errors};
};

using Opener = void (TextInput::*)(int, std::string_view, Site);

// The area list's loop over `bytes`, opened by `open`: each item, then "end"
// when the test turns true, or the error that stopped it.
std::string Loop(const std::string& bytes, Opener open = &TextInput::OpenForInput) {
  Reader r;
  r.files.Add("F", bytes);
  std::string transcript;
  // The transcript lives outside the action, so the items read before an error stay in it.
  std::string error = ErrorOf([&] {
    (r.input.*open)(1, "F", Site::kAreasOpen);
    while (!r.input.EndOfFile(1, Site::kAreasEndTest)) {
      transcript += Show(r.input.ReadItem(1, Site::kAreasRead));
    }
    transcript += " end";
  });
  // The error follows after one blank, also when no item was read; that is why the expected texts
  // below begin with a blank.
  return error.empty() ? transcript : transcript + " " + error;
}

// `count` reads without end tests, as the configuration makes them.
std::string Reads(const std::string& bytes, int count) {
  Reader r;
  r.files.Add("F", bytes);
  std::string transcript;
  std::string error = ErrorOf([&] {
    r.input.OpenForInput(1, "F", Site::kConfigOpen);
    // The first error leaves the loop: three reads of "A\r\n" give the same transcript as two.
    for (int i = 0; i < count; ++i) {
      transcript += Show(r.input.ReadItem(1, Site::kConfigRead1));
    }
  });
  return error.empty() ? transcript : transcript + " " + error;
}

TEST(TextInputTest, ItemsAndTheEndOfTheDataInTheAreaListLoop) {
  // Site 420 is the read and not the end test (410): in these cases the end test still saw data,
  // and the read after it ran out.
  const std::string k62 = " error 62 at 420";
  struct Case {
    // Literals are split where a hex escape is followed by A or B, because the escape takes in as
    // many hex digits as follow it.
    std::string bytes;
    // An item of 255 characters is complete without a separator, so 255 X's at the end of the data
    // are returned while 254 raise error 62. The separator after a full item then ends an empty
    // one: 255 X's and ",A" give the X's, "[]" and "[A]". The cut also ends quoting: of 300 quoted
    // X's the second item holds the last 45 with the closing quote as plain text.
    std::string transcript;
  } cases[] = {
      // Line ends.
      {"AB\r\nC\r\n", "[AB][C] end"},
      {"A\r\n\x1a", "[A] end"},
      {"A\r\n\r\n", "[A][] end"},
      {"A\r\r", "[A][] end"},
      {"A\n\n\n", "[A] end"},
      {"A\n\rB\r\n", "[A][B] end"},
      {"A\r\n\nB\r\n", "[A][B] end"},
      {"A\n\n\r\n", "[A][] end"},
      {"A\r", "[A] end"},
      {"A\n", "[A] end"},
      // Commas.
      {"A,\r\n", "[A][] end"},
      {"A,", "[A] end"},
      {"A,,B\r\n", "[A][][B] end"},
      {",\r\n", "[][] end"},
      // Spaces and tabs.
      {"  A  ,B\r\n", "[A  ][B] end"},
      {"\tA\r\n", "[<TAB>A] end"},
      {"A\r\n  ", "[A]" + k62},
      {"  ", k62},
      // Quotes.
      {"\"A,B\"\r\n", "[A,B] end"},
      {"\"A\r\nB\"\r\n", "[A<CR><LF>B] end"},
      {" \"A\" \t,B\r\n", "[A][B] end"},
      {"\"A\"X,B\r\n", "[A][X][B] end"},
      {"\"A\"\"B\"\r\n", "[A][B] end"},
      {"A\"B\"\r\n", "[A\"B\"] end"},
      {"\"A\"", "[A] end"},
      {"\"A\"  ", "[A] end"},
      {"\"AB", k62},
      {"\"AB\x1a\"\r\n", k62},
      // The end of the data.
      {"", " end"},
      {"\x1a"
       "A\r\n",
       " end"},
      {"A\r\nB", "[A]" + k62},
      {"A\x1a"
       "B\r\n",
       k62},
      // The 255-character cut.
      {Xs(300) + "\r\n", Show(Xs(255)) + Show(Xs(45)) + " end"},
      {"\"" + Xs(300) + "\",Y\r\n", Show(Xs(255)) + Show(Xs(45) + "\"") + "[Y] end"},
      {Xs(255), Show(Xs(255)) + " end"},
      {Xs(254), k62},
      {Xs(255) + ",A\r\n", Show(Xs(255)) + "[][A] end"},
      {"\"" + Xs(255) + "\"\r\n", Show(Xs(255)) + k62},
      // Ends on and across the 128-byte block boundary.
      {Xs(127) + ",A\r\nB\r\n", Show(Xs(127)) + "[A][B] end"},
      {Xs(127) + ",", Show(Xs(127)) + " end"},
      {Xs(127) + ",\x1a", Show(Xs(127)) + k62},
      {Xs(127) + "\r\n", Show(Xs(127)) + " end"},
      {Xs(126) + "\r\nB\r\n", Show(Xs(126)) + "[B] end"},
      {Xs(200) + "," + Xs(54) + "\r\n", Show(Xs(200)) + Show(Xs(54)) + " end"},
      {"\"" + Xs(130) + "\r\n,B\"\r\n", Show(Xs(130) + "\r\n,B") + " end"},
      {"\"" + Xs(130) + "\x1a\"\r\n", k62},
      {Xs(130) + "\x1a\r\n", k62},
      {" " + Xs(255), Show(Xs(255)) + " end"},
      {" " + Xs(255) + "\r\n", Show(Xs(255)) + "[] end"},
      {"A" + std::string(300, ' ') + "\r\n", Show("A" + std::string(254, ' ')) + Show("") + " end"},
  };
  for (const Case& c : cases) {
    // Show makes the line ends and Ctrl+Z of a failing case readable.
    EXPECT_EQ(Loop(c.bytes), c.transcript) << "bytes: " << Show(c.bytes);
  }
}

TEST(TextInputTest, ReadsWithoutEndTests) {
  const std::string k62 = " error 62 at 210";
  struct Case {
    std::string bytes;
    int reads;
    std::string transcript;
  } cases[] = {
      {"", 1, k62},
      {"A\r\n", 2, "[A]" + k62},
      {"A\r\n", 3, "[A]" + k62},
      {"A,B,C,D\r\nE\r\n", 4, "[A][B][C][D]"},
      {"A\r\nB\r\nC\r\nD", 4, "[A][B][C]" + k62},
      {"A\r\n\r\n", 2, "[A][]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reads(c.bytes, c.reads), c.transcript) << "bytes: " << Show(c.bytes);
  }
}

TEST(TextInputTest, OpenForInputRefusals) {
  struct Case {
    const char* what;
    // Runs once F and G exist and before the open under test, so it can plant a fault or take
    // number 1 beforehand.
    std::function<void(Reader&)> setup;
    std::string name;
    std::string error;
  } cases[] = {
      {"missing file", [](Reader&) {}, "NONE", "error 53 at 200"},
      {"missing directory",
       [](Reader& r) {
         // The fault is filed under the upper-case name although the case opens x\f, because names
         // reach the platform upper-cased.
         r.files.FaultsOf("X\\F").open = CallResult::System(DosCode::kPathNotFound);
       },
       "x\\f", "error 76 at 200"},
      {"access denied",
       [](Reader& r) { r.files.FaultsOf("F").open = CallResult::System(DosCode::kAccessDenied); },
       "F", "error 75 at 200"},
      {"drive not ready",
       [](Reader& r) {
         r.files.FaultsOf("F").open = CallResult::Device(DeviceCode::kDriveNotReady);
       },
       "F", "error 71 at 200"},
      {"empty name", [](Reader&) {}, "", "error 64 at 200"},
      {"number open", [](Reader& r) { r.input.OpenForInput(1, "G", Site::kConfigOpen); }, "F",
       "error 55 at 200"},
      {"seek fault",
       [](Reader& r) { r.files.FaultsOf("F").length = CallResult::Device(DeviceCode::kReadFault); },
       "F", "error 72 at 200"},
      {"first block",
       [](Reader& r) { r.files.FaultsOf("F").read = CallResult::System(DosCode::kInvalidHandle); },
       "F", "error 51 at 200"},
  };
  for (Case& c : cases) {
    // A new reader for each case keeps planted faults and open numbers from reaching the next one.
    Reader r;
    r.files.Add("F", "A\r\n");
    r.files.Add("G", "B\r\n");
    c.setup(r);
    // Counted after the setup, since the "number open" case already holds G open: there the count
    // must stay 1, in the others 0.
    std::size_t open_before = r.files.OpenCount();
    EXPECT_EQ(ErrorOf([&] { r.input.OpenForInput(1, c.name, Site::kConfigOpen); }), c.error)
        << c.what;
    // Whatever the open did reach is given back.
    EXPECT_EQ(r.files.OpenCount(), open_before) << c.what;
  }
}

// BSWP.CFG and AREAS.BBS as Windows editors save them.
TEST(TextInputTest, TextFilesPassOverAUtf8MarkAndRefuseUtf16) {
  // Site 400 is the open, so a UTF-16 file is refused before an item is read.
  const std::string k54 = " error 54 at 400";
  struct Case {
    // The UTF-16 texts are given with their length, 8, because they hold zero bytes, at which a
    // plain literal would end.
    std::string bytes;
    std::string transcript;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "A,B\r\n",
       "[A][B] end"},
      {"\xEF\xBB\xBF", " end"},
      {"\xEF\xBB\xBF"
       "\"A\"\r\n",
       "[A] end"},
      // One mark, at the start only.
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "A\r\n",
       "[\xEF\xBB\xBF"
       "A] end"},
      {"A\xEF\xBB\xBF\r\n", "[A\xEF\xBB\xBF] end"},
      {"\xEF\xBB"
       "A\r\n",
       "[\xEF\xBB"
       "A] end"},
      {std::string("\xFF\xFE"
                   "A\0\r\0\n\0",
                   8),
       k54},
      {std::string("\xFE\xFF\0A\0\r\0\n", 8), k54},
      {"\xFF\xFE", k54},
      {"\xFF"
       "A\r\n",
       "[\xFF"
       "A] end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loop(c.bytes, &TextInput::OpenTextForInput), c.transcript)
        << "bytes: " << Show(c.bytes);
  }
  // The probes' plain open takes every byte as it is.
  EXPECT_EQ(Loop("\xEF\xBB\xBF"
                 "A\r\n"),
            "[\xEF\xBB\xBF"
            "A] end");
  EXPECT_EQ(Loop("\xFF\xFE\r\n"), "[\xFF\xFE] end");

  // A refused file is closed and its number free.
  Reader r;
  r.files.Add("F", "\xFF\xFE");
  EXPECT_EQ(ErrorOf([&] { r.input.OpenTextForInput(1, "F", Site::kConfigOpen); }),
            "error 54 at 200");
  EXPECT_EQ(r.files.OpenCount(), 0U);
  r.files.Add("F", "A\r\n");
  // Were number 1 still taken by the refused file, this open would raise error 55.
  r.input.OpenTextForInput(1, "F", Site::kConfigOpen);
  EXPECT_EQ(r.input.ReadItem(1, Site::kConfigRead1), "A");
}

TEST(TextInputTest, AFailedOpenLeavesTheNumberFree) {
  Reader r;
  r.files.Add("F", "A\r\n");
  // The length is asked for after the platform has opened the file, so this failure comes when
  // there is already something to undo.
  r.files.FaultsOf("F").length = CallResult::System(DosCode::kInvalidHandle);
  EXPECT_EQ(ErrorOf([&] { r.input.OpenForInput(1, "F", Site::kAreasOpen); }), "error 51 at 400");
  EXPECT_EQ(ErrorOf([&] { r.input.EndOfFile(1, Site::kAreasEndTest); }), "error 54 at 410");
  // A planted fault stays until it is reset.
  r.files.FaultsOf("F").length.reset();
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
  EXPECT_EQ(r.input.ReadItem(1, Site::kAreasRead), "A");
}

TEST(TextInputTest, NamesReachThePlatformUpperCasedAndCut) {
  Reader r;
  const std::string head = "c:\\node\\bswp.cfg ";
  std::string name = head + std::string(300, 'q');
  // The name is cut to 255 characters in all: the head has 17, so 238 of the 300 q's remain.
  std::string dos_name = "C:\\NODE\\BSWP.CFG " + std::string(255 - head.size(), 'Q');
  r.files.Add(dos_name, "");
  r.input.OpenForInput(1, name, Site::kConfigOpen);
  EXPECT_EQ(r.files.calls.front(), "Open " + dos_name);
  r.input.Close(1, Site::kConfigClose);
  // Only a to z change; their neighbours and other bytes, blanks included,
  // pass unchanged.
  r.files.Add("@`AZ{\xe4 ", "");
  // This needs no expectation: a name changed in another way would not match the added file, and
  // the error thrown would fail the test.
  r.input.OpenForInput(1, "@`az{\xe4 ", Site::kConfigOpen);
}

TEST(TextInputTest, BlocksAreReadOneAtATimeAsTheReaderReachesThem) {
  Reader r;
  r.files.Add("F", Xs(200) + "," + Xs(99) + "\r\n");
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
  // The open itself already fetches the first block.
  EXPECT_EQ(r.files.calls, (std::vector<std::string>{"Open F", "Length", "Read 128"}));
  EXPECT_EQ(r.input.ReadItem(1, Site::kAreasRead), Xs(200));
  // The file has 302 bytes. The first item ends at offset 200, inside the second block, so one
  // more read is enough.
  EXPECT_EQ(r.files.calls.size(), 4U);
  EXPECT_EQ(r.input.ReadItem(1, Site::kAreasRead), Xs(99));
  EXPECT_TRUE(r.input.EndOfFile(1, Site::kAreasEndTest));
  // The second item runs past offset 256 and needs the third block. That read asks for 128 bytes
  // although 46 are left, and the end test adds no call.
  EXPECT_EQ(r.files.calls,
            (std::vector<std::string>{"Open F", "Length", "Read 128", "Read 128", "Read 128"}));
}

TEST(TextInputTest, AFaultInALaterBlockIsRaisedAtTheReadSite) {
  Reader r;
  r.files.Add("F", "A\r\n" + Xs(200) + "\r\n");
  r.files.FaultsOf("F").read = CallResult::Device(DeviceCode::kReadFault);
  // Reads below offset 128 still work, so the open and the first item succeed.
  r.files.FaultsOf("F").read_from = 128;
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
  EXPECT_EQ(r.input.ReadItem(1, Site::kAreasRead), "A");
  EXPECT_EQ(ErrorOf([&] { r.input.ReadItem(1, Site::kAreasRead); }), "error 72 at 420");
  // The file stays open and the block is asked for again.
  EXPECT_EQ(ErrorOf([&] { r.input.ReadItem(1, Site::kAreasRead); }), "error 72 at 420");
  r.files.FaultsOf("F").read.reset();
  // The failed reads neither closed the file nor counted as its end: with the fault gone there is
  // still data.
  EXPECT_FALSE(r.input.EndOfFile(1, Site::kAreasEndTest));
}

TEST(TextInputTest, NumbersThatAreNotOpen) {
  Reader r;
  EXPECT_EQ(ErrorOf([&] { r.input.ReadItem(1, Site::kAreasRead); }), "error 54 at 420");
  EXPECT_EQ(ErrorOf([&] { r.input.EndOfFile(1, Site::kAreasEndTest); }), "error 54 at 410");
  // Closing a number that is not open is silent, unlike reading it or testing for its end.
  EXPECT_EQ(ErrorOf([&] { r.input.Close(1, Site::kAreasClose); }), "");
  EXPECT_TRUE(r.files.calls.empty());
}

TEST(TextInputTest, CloseFreesTheNumberEvenWhenThePlatformFails) {
  Reader r;
  r.files.Add("F", "A\r\n");
  r.files.FaultsOf("F").close = CallResult::Device(DeviceCode::kDriveNotReady);
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
  EXPECT_EQ(ErrorOf([&] { r.input.Close(1, Site::kAreasClose); }), "error 71 at 430");
  EXPECT_EQ(r.files.OpenCount(), 0U);
  EXPECT_EQ(ErrorOf([&] { r.input.Close(1, Site::kAreasClose); }), "");
  // The number can be used again although its close raised an error.
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
}

TEST(TextInputTest, CloseAllClosesEveryNumberIgnoringFailures) {
  Reader r;
  r.files.Add("F", "A\r\n");
  r.files.Add("G", "B\r\n");
  // F, on the lower number, is the one that fails, so G shows that the failure does not stop the
  // rest.
  r.files.FaultsOf("F").close = CallResult::System(DosCode::kInvalidHandle);
  r.input.OpenForInput(1, "F", Site::kAreasOpen);
  r.input.OpenForInput(2, "G", Site::kAreasOpen);
  r.input.CloseAll();
  EXPECT_EQ(r.files.OpenCount(), 0U);
  EXPECT_EQ(ErrorOf([&] { r.input.EndOfFile(2, Site::kAreasEndTest); }), "error 54 at 410");
  // Number 1 is free too, even though its own close failed.
  r.input.OpenForInput(1, "G", Site::kAreasOpen);
}

}  // namespace
