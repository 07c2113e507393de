#include <gtest/gtest.h>
TEST(Smoke_views_online, Builds) { SUCCEED(); }
