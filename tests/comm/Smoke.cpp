#include <gtest/gtest.h>
TEST(Smoke_comm, Builds) { SUCCEED(); }
