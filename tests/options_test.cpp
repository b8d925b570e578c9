// The platform's options: what each sets, what is left for the game, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/random.h"
#include "platform/run/options.h"

namespace {

using Args = std::vector<std::string>;

TEST(Options, DefaultsWithoutArguments) {
    const PlatformOptions o = ParseOptions({});
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.lingerMs, 10000u);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.detect.has_value());
    EXPECT_TRUE(o.aspectCorrection);
    EXPECT_TRUE(o.gameParameters.empty());
}

TEST(Options, EveryOptionSetsItsField) {
    const PlatformOptions o = ParseOptions(
        {"--headless", "--keys",       "k.txt",      "--record",     "r.txt", "--seed",
         "4294967295", "--detect",     "-2",         "--screenshot", "s.png", "--sound-log",
         "s.log",      "--dir",        "d",          "--linger",     "0",     "--scale",
         "3",          "--fullscreen", "--no-aspect"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keysFile, "k.txt");
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.detect, -2);
    EXPECT_EQ(o.screenshotFile, "s.png");
    EXPECT_EQ(o.soundLogFile, "s.log");
    EXPECT_EQ(o.directory, "d");
    EXPECT_EQ(o.lingerMs, 0u);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.aspectCorrection);
    EXPECT_TRUE(o.gameParameters.empty());
}

struct ParameterCase {
    Args arguments;
    Args parameters;
};

class GameParameters : public testing::TestWithParam<ParameterCase> {};

TEST_P(GameParameters, AreWhatRemainsInOrder) {
    EXPECT_EQ(ParseOptions(GetParam().arguments).gameParameters, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(Removal, GameParameters,
                         testing::Values(ParameterCase{{"--seed", "5", "cga"}, {"cga"}},
                                         ParameterCase{{"e", "--headless", "x"}, {"e", "x"}},
                                         ParameterCase{{"--keys", "v", "c"}, {"c"}},
                                         ParameterCase{{"-v", "--detect", "1"}, {"-v"}}));

class OptionFaults : public testing::TestWithParam<Args> {};

TEST_P(OptionFaults, AreRefusedNamingTheOption) {
    try {
        ParseOptions(GetParam());
        FAIL() << "accepted";
    } catch (const OptionsError& e) {
        EXPECT_NE(e.message.find(GetParam().back() == "--" ? "--" : GetParam()[0]),
                  std::string::npos)
            << e.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, OptionFaults,
                         testing::Values(Args{"--bogus"}, Args{"--"}, Args{"--seed"},
                                         Args{"--keys"}, Args{"--seed", "x"}, Args{"--seed", "-1"},
                                         Args{"--seed", "4294967296"}, Args{"--seed", "5x"},
                                         Args{"--seed", ""}, Args{"--detect", "40000"},
                                         Args{"--linger", "-1"}, Args{"--scale", "0"},
                                         Args{"--HEADLESS"}));

struct SeedCase {
    std::optional<uint32_t> option;
    std::optional<uint32_t> script;
    uint32_t seed;
};

class SeedChoice : public testing::TestWithParam<SeedCase> {
  protected:
    void TearDown() override {
        SetCurrentOptions({});
        SetScriptSeed(std::nullopt);
    }
};

TEST_P(SeedChoice, ExplicitSeedWinsOverTheScript) {
    PlatformOptions options;
    options.seed = GetParam().option;
    SetCurrentOptions(options);
    SetScriptSeed(GetParam().script);
    SeedRandomFromClock();
    EXPECT_EQ(RandomSeed(), GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(Precedence, SeedChoice,
                         testing::Values(SeedCase{5, 7, 5}, SeedCase{std::nullopt, 7, 7},
                                         SeedCase{0, std::nullopt, 0}));

TEST(Random, SameSeedSameSequenceAndEveryResultInRange) {
    std::vector<int32_t> first;
    SeedRandom(42);
    for (int i = 0; i < 200; ++i) {
        first.push_back(RandomBelow(7));
        EXPECT_GE(first.back(), 0);
        EXPECT_LT(first.back(), 7);
    }
    SeedRandom(42);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomBelow(7), first[i]);
    }
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-3), 0);
}

}  // namespace
