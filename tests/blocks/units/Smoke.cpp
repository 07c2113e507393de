#include <gtest/gtest.h>
TEST(Smoke_units, Builds) { SUCCEED(); }
