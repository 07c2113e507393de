#include <gtest/gtest.h>
TEST(Smoke_datamodel, Builds) { SUCCEED(); }
