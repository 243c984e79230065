/*
 * Checks the mapping from Windows error codes at two levels: the first test passes each result
 * through TranslatedError and compares the final error number, the second reads the raw fields of
 * the result. The second level is needed because different results can share one number: a wrong
 * disk and a bad program format both end as 51.
 */
#include "platform/last_error_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "services/errors.h"

namespace {

// The numbered errors that the run reports for what Windows answers.
TEST(Win32LastErrorTest, WindowsCodesGiveTheErrorsOfTheirDosCodes) {
  struct Case {
    unsigned long code;
    int error;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_TOO_MANY_OPEN_FILES, 67}, {ERROR_ACCESS_DENIED, 75},
      {ERROR_NOT_ENOUGH_MEMORY, 7},    {ERROR_OUTOFMEMORY, 7},
      {ERROR_NO_MORE_FILES, 53},       {ERROR_WRITE_PROTECT, 70},
      {ERROR_NOT_READY, 71},           {ERROR_CRC, 72},
      {ERROR_READ_FAULT, 72},          {ERROR_SHARING_VIOLATION, 51},
      {ERROR_WRONG_DISK, 51},          {ERROR_HANDLE_EOF, 51},
      {ERROR_BAD_NETPATH, 76},         {ERROR_INVALID_NAME, 76},
      {ERROR_DIRECTORY, 76},           {ERROR_BAD_EXE_FORMAT, 51},
      {ERROR_NO_MEDIA_IN_DRIVE, 71},   {ERROR_INVALID_PARAMETER, 51},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslatedError(CallResultFromLastError(c.code)), c.error) << c.code;
  }
}

TEST(Win32LastErrorTest, FaultCodesBecomeHardwareFaults) {
  // The fault is the Windows code less 19: 19 gives 0, 21 gives 2 and 34, the last in the range,
  // gives 15.
  EXPECT_EQ(CallResultFromLastError(ERROR_WRITE_PROTECT).device_code, 0);
  EXPECT_EQ(CallResultFromLastError(ERROR_NOT_READY).device_code, 2);
  EXPECT_EQ(CallResultFromLastError(ERROR_WRONG_DISK).device_code, 15);
  EXPECT_EQ(CallResultFromLastError(ERROR_BAD_EXE_FORMAT).system_code, 11);
  EXPECT_EQ(CallResultFromLastError(ERROR_INVALID_DATA).system_code, 13);
}

}  // namespace
