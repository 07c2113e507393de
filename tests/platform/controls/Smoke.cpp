#include <gtest/gtest.h>
TEST(Smoke_controls, Builds) { SUCCEED(); }
