#include <gtest/gtest.h>
TEST(Smoke_ui, Builds) { SUCCEED(); }
