#include <gtest/gtest.h>
TEST(Smoke_os, Builds) { SUCCEED(); }
