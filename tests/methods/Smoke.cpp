#include <gtest/gtest.h>
TEST(Smoke_methods, Builds) { SUCCEED(); }
