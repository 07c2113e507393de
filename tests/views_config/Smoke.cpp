#include <gtest/gtest.h>
TEST(Smoke_views_config, Builds) { SUCCEED(); }
