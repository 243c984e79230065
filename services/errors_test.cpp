/*
 * Checks the error state's trap rules and the two translation tables. Reach brings a state to
 * disarmed, armed or handling through the public calls, and Catch turns whatever an action throws
 * into a plain value, so one table row can name the expected outcome, number and location. The
 * later tests cover the translation of call results and the failed call that a trapped error
 * carries with it.
 */
#include "services/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Outcome { kReturned, kTrapped, kFatal };

struct Caught {
  Outcome outcome = Outcome::kReturned;
  int number = 0;
  std::int32_t location = 0;
};

// The two exception types are unrelated, so each needs its own handler, and the site is converted
// to a number to make both comparable. A normal return leaves number and location at 0. Other
// exceptions pass through.
Caught Catch(const std::function<void()>& action) {
  try {
    action();
  } catch (const TrappedError& e) {
    return {Outcome::kTrapped, e.number, static_cast<std::int32_t>(e.site)};
  } catch (const FatalError& e) {
    return {Outcome::kFatal, e.number, e.location};
  }
  return {};
}

// The states of the trap table, each reached through the public operations.
enum class Start { kDisarmed, kArmed, kHandling };

ErrorState Reach(Start start) {
  ErrorState state;
  if (start != Start::kDisarmed) {
    state.ArmTrap();
  }
  if (start == Start::kHandling) {
    // The throw is swallowed here, but the state keeps handling set with error 53 as the current
    // one, because only Resume clears it.
    Catch([&] { state.Raise(53, Site::kProbeOpen); });
  }
  return state;
}

TEST(ErrorStateTest, RaiseFollowsTheTrapTable) {
  struct Case {
    Start start;
    Outcome outcome;
    int reported_number;
  } cases[] = {
      {Start::kDisarmed, Outcome::kFatal, 62},
      {Start::kArmed, Outcome::kTrapped, 62},
      // A second error while one is handled is never trapped, and is the one reported.
      {Start::kHandling, Outcome::kFatal, 62},
  };
  for (const Case& c : cases) {
    ErrorState state = Reach(c.start);
    Caught caught = Catch([&] { state.Raise(62, Site::kAreasRead); });
    EXPECT_EQ(caught.outcome, c.outcome);
    EXPECT_EQ(caught.number, c.reported_number);
    EXPECT_EQ(caught.location, static_cast<std::int32_t>(Site::kAreasRead));
    // The new number replaces the 53 that was current in the handling case.
    EXPECT_EQ(state.CurrentError(), 62);
    // Handling is required only after a trapped error; with a fatal outcome either value passes.
    EXPECT_TRUE(state.Handling() || c.outcome == Outcome::kFatal);
  }
}

TEST(ErrorStateTest, TrapStaysArmedAcrossResume) {
  ErrorState state = Reach(Start::kHandling);
  ASSERT_TRUE(state.Handling());
  EXPECT_EQ(Catch([&] { state.Resume(Site::kProbeResume); }).outcome, Outcome::kReturned);
  EXPECT_FALSE(state.Handling());
  EXPECT_TRUE(state.Armed());
  EXPECT_EQ(state.CurrentError(), 0);
  // The same target catches the next error.
  EXPECT_EQ(Catch([&] { state.Raise(76, Site::kProbeOpen); }).outcome, Outcome::kTrapped);
}

TEST(ErrorStateTest, ResumeWithoutAnErrorIsError20AndAlwaysFatal) {
  for (Start start : {Start::kDisarmed, Start::kArmed}) {
    ErrorState state = Reach(start);
    // Even the armed start ends fatally, because Resume sets handling before it raises.
    Caught caught = Catch([&] { state.Resume(Site::kProbeResume); });
    EXPECT_EQ(caught.outcome, Outcome::kFatal);
    EXPECT_EQ(caught.number, 20);
    EXPECT_EQ(caught.location, static_cast<std::int32_t>(Site::kProbeResume));
  }
}

TEST(ErrorStateTest, DisarmWhileHandlingReportsTheHandledError) {
  ErrorState state = Reach(Start::kHandling);
  Caught caught = Catch([&] { state.DisarmTrap(); });
  EXPECT_EQ(caught.outcome, Outcome::kFatal);
  // DisarmTrap takes no site, so both number and location come from the error raised earlier in
  // Reach.
  EXPECT_EQ(caught.number, 53);
  EXPECT_EQ(caught.location, static_cast<std::int32_t>(Site::kProbeOpen));
}

TEST(ErrorStateTest, ArmAndDisarmWithoutAnError) {
  ErrorState state;
  EXPECT_FALSE(state.Armed());
  state.ArmTrap();
  EXPECT_TRUE(state.Armed());
  EXPECT_EQ(Catch([&] { state.DisarmTrap(); }).outcome, Outcome::kReturned);
  EXPECT_FALSE(state.Armed());
  EXPECT_EQ(Catch([&] { state.Raise(5, Site::kQuietPreCommand); }).outcome, Outcome::kFatal);
}

// Codes 19 and 32 lie past the table's last entry, 18, and fall back to entry 0, which is 51.
TEST(ErrorTablesTest, SystemErrors) {
  struct Case {
    int code;
    int number;
  } cases[] = {{0, 51},  {1, 51},  {2, 53},  {3, 76},  {4, 67},  {5, 75},  {8, 7},
               {11, 51}, {15, 53}, {16, 75}, {17, 74}, {18, 53}, {19, 51}, {32, 51}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemErrorNumber(c.code), c.number) << "code " << c.code;
  }
}

TEST(ErrorTablesTest, DeviceErrors) {
  struct Case {
    int code;
    int number;
  } cases[] = {{0, 70}, {1, 57},  {2, 71},  {3, 51},  {4, 72},  {6, 72},
               {9, 27}, {10, 72}, {11, 72}, {12, 57}, {13, 51}, {15, 51}};
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceErrorNumber(c.code), c.number) << "code " << c.code;
  }
}

TEST(ErrorTablesTest, ARecordedFaultOutweighsTheCallsOwnOutcome) {
  EXPECT_EQ(TranslatedError(CallResult::Ok()), 0);
  EXPECT_EQ(TranslatedError(CallResult::System(DosCode::kFileNotFound)), 53);
  EXPECT_EQ(TranslatedError(CallResult::Device(DeviceCode::kDriveNotReady)), 71);
  // Write-protected disk reported while the call itself succeeded.
  EXPECT_EQ(TranslatedError(CallResult{false, 0, 0}), 70);
  // Both codes are present: system code 3 alone would give 76, but device code 11 wins and gives
  // 72.
  EXPECT_EQ(TranslatedError(CallResult{true, 3, 11}), 72);

  ErrorState state;
  // The call itself did not fail, yet Check must raise, since the recorded fault alone decides.
  Caught caught = Catch([&] { state.Check(CallResult{false, 0, 0}, Site::kConfigOpen); });
  EXPECT_EQ(caught.outcome, Outcome::kFatal);
  EXPECT_EQ(caught.number, 70);
  EXPECT_EQ(Catch([&] { state.Check(CallResult::Ok(), Site::kConfigOpen); }).outcome,
            Outcome::kReturned);
}

TEST(ErrorStateTest, ATrappedErrorCarriesTheCallThatRaisedIt) {
  ErrorState state;
  state.ArmTrap();
  try {
    state.Check(CallResult::System(DosCode::kInvalidDrive), Site::kProbeOpen);
    FAIL() << "not raised";
  } catch (const TrappedError& e) {
    EXPECT_EQ(e.number, 53);
    EXPECT_EQ(e.cause.system_code, 15);
  }
  // Without this, handling would still be set and the next raise would throw FatalError, which the
  // handler below does not catch.
  state.Resume(Site::kProbeResume);
  state.ArmTrap();
  try {
    state.Raise(62, Site::kAreasRead);
  } catch (const TrappedError& e) {
    // An error the run raises by itself carries a successful result, not the failed call from the
    // earlier error.
    EXPECT_TRUE(e.cause.Succeeded());
  }
}

}  // namespace
