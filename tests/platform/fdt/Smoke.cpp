#include <gtest/gtest.h>
TEST(Smoke_fdt, Builds) { SUCCEED(); }
