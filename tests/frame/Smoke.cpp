#include <gtest/gtest.h>
TEST(Smoke_frame, Builds) { SUCCEED(); }
