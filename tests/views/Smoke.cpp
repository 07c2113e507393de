#include <gtest/gtest.h>
TEST(Smoke_views, Builds) { SUCCEED(); }
