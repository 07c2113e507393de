#include <gtest/gtest.h>
TEST(Smoke_xml, Builds) { SUCCEED(); }
