#include <windows.h>

#include <gtest/gtest.h>

TEST(UserMessages, Placeholder) { EXPECT_TRUE(true); }
