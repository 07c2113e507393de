#include <gtest/gtest.h>
TEST(Smoke_com, Builds) { SUCCEED(); }
