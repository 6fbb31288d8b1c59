// The whole program on 100 000 random keys over random save files, every save checked in the
// file against the sheet it was made from.
#include "support/soak.h"

#include <gtest/gtest.h>

namespace {

class Soak : public testing::TestWithParam<std::uint64_t> {};

// Four runs of 25 000 keys, so that they run side by side.
TEST_P(Soak, EverySaveWritesWhatTheSheetShowedAndNothingElse) {
    constexpr long keys = 25'000;
    const test::SoakReport report = test::run_soak(GetParam(), keys);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.keys, keys);
    // Enough saves and runs that the soak went where it should: the sheet and out again.
    EXPECT_GT(report.saves, 100);
    EXPECT_GT(report.runs, 10);
    EXPECT_GE(report.members_saved, 12);
    std::printf("soak seed %llu: %ld keys, %ld saves checked, %d members saved, %ld runs\n",
                static_cast<unsigned long long>(GetParam()), report.keys, report.saves,
                report.members_saved, report.runs);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
