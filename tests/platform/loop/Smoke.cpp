#include <gtest/gtest.h>
TEST(Smoke_loop, Builds) { SUCCEED(); }
