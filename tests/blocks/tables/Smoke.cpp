#include <gtest/gtest.h>
TEST(Smoke_tables, Builds) { SUCCEED(); }
