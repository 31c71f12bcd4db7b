/*
 * Builds the pipe's security attributes, creates a real pipe with them and reads the granted
 * access back from its handle, so the check covers what the system applied.
 */
#include "status_pipe_security.h"

#include "status_message.h"
#include "status_monitor_services.h"
#include "unique_handle.h"

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/security.h>
#include <wide_string.h>

namespace {

using winplat::testing::AllowedAccess;

TEST(StatusPipeSecurity, ThePipeAllowsTheSystemAndAuthenticatedUsers) {
  winplat::testing::ScopedMachine machine;
  StatusPipeSecurity security;
  WCHAR debugText[256] = {};
  ASSERT_TRUE(security.Build(debugText, std::size(debugText)));
  ASSERT_TRUE(security.Attributes());
  EXPECT_FALSE(security.Attributes()->bInheritHandle);
  // The bare file name is enough here, since the directory plays no part in the pipe's name.
  const WideString name = StatusPipeNameForProgram(kStatusMonitorProgram);
  const UniqueFileHandle first(CreateStatusPipe(name.c_str(), security.Attributes()));
  ASSERT_TRUE(first);
  const std::vector<AllowedAccess> expected = {{"S-1-5-18", GENERIC_READ | GENERIC_WRITE},
                                               {"S-1-5-11", GENERIC_READ | GENERIC_WRITE}};
  // The whole list is compared, so an additional account or a wider right fails too.
  EXPECT_EQ(winplat::testing::PipeAllowedAccess(first.Get()), expected);
  // Unlimited instances: a second monitor's pipe is not refused by the first's.
  const UniqueFileHandle second(CreateStatusPipe(name.c_str(), security.Attributes()));
  // The first handle is still open here, so both instances exist at once.
  EXPECT_TRUE(second);
}

}  // namespace
