#include <gtest/gtest.h>

TEST(StatisticsStore, Placeholder) {}
