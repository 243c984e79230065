/*
 * Runs errno values through CallResultFromErrno and then TranslatedError, and checks the error
 * number that comes out.
 */
#include "platform/errno_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "services/errors.h"

namespace {

TEST(ErrnoTest, HostFailuresBecomeTheErrorsAnOperatorKnows) {
  struct Case {
    int err;
    int number;
  } cases[] = {
      {ENOENT, 53},    {ELOOP, 53},  {ENOTDIR, 76}, {ENAMETOOLONG, 51}, {EACCES, 75},
      {EPERM, 75},     {EISDIR, 75}, {EMFILE, 67},  {ENFILE, 67},       {ENOMEM, 7},
      {ENOEXEC, 51},   {E2BIG, 51},  {EIO, 72},     {ENXIO, 71},        {ENODEV, 71},
      {ENOMEDIUM, 71}, {EROFS, 70},  {EBUSY, 51},   {EINVAL, 51},
  };
  // Different codes can meet in one number: ENOEXEC (code 11) and E2BIG (code 10) both give 51, as
  // the unlisted EBUSY does.
  for (const Case& c : cases) {
    EXPECT_EQ(TranslatedError(CallResultFromErrno(c.err)), c.number) << "errno " << c.err;
  }
}

}  // namespace
