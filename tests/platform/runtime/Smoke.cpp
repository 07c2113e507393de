#include <gtest/gtest.h>
TEST(Smoke_runtime, Builds) { SUCCEED(); }
