#include <gtest/gtest.h>
TEST(Smoke_dtm, Builds) { SUCCEED(); }
