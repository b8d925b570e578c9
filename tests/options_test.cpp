// The platform's options: what each sets, what is left for the game, and what is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/random.h"
#include "platform/run/options.h"
#include "platform/run/session.h"
#include "support/test_names.h"

namespace {

using Args = std::vector<std::string>;

// The optional fields must come back empty rather than zero, because zero can be asked for
// explicitly: other tests here give a volume of 0 and a seed of 0 and expect them to count.
TEST(Options, DefaultsWithoutArguments) {
    const PlatformOptions o = ParseOptions({});
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.lingerMs, 10000u);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.detect.has_value());
    EXPECT_FALSE(o.volume.has_value()) << "as the last run left it";
    EXPECT_TRUE(o.aspectCorrection);
    EXPECT_TRUE(o.gameParameters.empty());
}

// All options go into one call, so a value taken by the wrong option shows up in two fields. The
// numbers sit at edges: 4294967295 is the largest 32-bit seed, -2 begins with a dash and is still
// the value of --detect, and 0 for --linger replaces the default of 10000.
TEST(Options, EveryOptionSetsItsField) {
    const PlatformOptions o = ParseOptions(
        {"--headless", "--keys",      "k.txt", "--record",     "r.txt",       "--seed",
         "4294967295", "--detect",    "-2",    "--screenshot", "s.png",       "--sound-log",
         "s.log",      "--ready-log", "r.log", "--dir",        "d",           "--linger",
         "0",          "--scale",     "3",     "--fullscreen", "--no-aspect", "--volume",
         "0"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keysFile, "k.txt");
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.detect, -2);
    EXPECT_EQ(o.screenshotFile, "s.png");
    EXPECT_EQ(o.soundLogFile, "s.log");
    EXPECT_EQ(o.readyLogFile, "r.log");
    EXPECT_EQ(o.directory, "d");
    EXPECT_EQ(o.lingerMs, 0u);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    // The only flag here that clears a field: aspect correction is on by default, and --no-aspect
    // turns it off.
    EXPECT_FALSE(o.aspectCorrection);
    EXPECT_EQ(o.volume, 0);
    // Nothing is left over, so each word was taken either as an option or as an option's value.
    EXPECT_TRUE(o.gameParameters.empty());
}

struct ParameterCase {
    Args arguments;
    Args parameters;
};

class GameParameters : public testing::TestWithParam<ParameterCase> {};

// The lists are compared whole, so order, repeated words and empty words all count.
TEST_P(GameParameters, AreWhatRemainsInOrder) {
    EXPECT_EQ(ParseOptions(GetParam().arguments).gameParameters, GetParam().parameters);
}

// An option that needs a value takes the next word whatever it looks like: in "--keys -v c" the -v
// is the file name and only c remains. Words with a single dash, a lone dash and the empty word go
// to the game. The first "--" is dropped and ends the options, so in "--seed 1 -- --seed 2 --" the
// last three words pass unread, the second "--" among them.
INSTANTIATE_TEST_SUITE_P(Removal, GameParameters,
                         testing::Values(ParameterCase{{"--seed", "5", "cga"}, {"cga"}},
                                         ParameterCase{{"e", "--headless", "x"}, {"e", "x"}},
                                         ParameterCase{{"--keys", "v", "c"}, {"c"}},
                                         ParameterCase{{"-v", "--detect", "1"}, {"-v"}},
                                         ParameterCase{{"--keys", "-v", "c"}, {"c"}},
                                         ParameterCase{{"-", "-ec", "--seed=1", ""},
                                                       {"-", "-ec", ""}},
                                         ParameterCase{{"--seed", "1", "--", "--seed", "2", "--"},
                                                       {"--seed", "2", "--"}},
                                         ParameterCase{{"--", "-v"}, {"-v"}}),
                         [](const auto& info) { return NameOfArguments(info.param.arguments); });

// The ways of writing an option's value that users of GNU programs expect.
struct SpellingCase {
    Args arguments;
    // Empty means that the option must stay unset, which is not the same as a seed of 0.
    std::optional<uint32_t> seed;
    std::optional<int16_t> detect;
    std::string keys;
};

class Spellings : public testing::TestWithParam<SpellingCase> {};

// Three fields are compared in every case, so a spelling that sets its own option but disturbs
// another also fails.
TEST_P(Spellings, GiveTheOptionItsValue) {
    const PlatformOptions o = ParseOptions(GetParam().arguments);
    EXPECT_EQ(o.seed, GetParam().seed);
    EXPECT_EQ(o.detect, GetParam().detect);
    EXPECT_EQ(o.keysFile, GetParam().keys);
}

// A prefix is enough when it fits one option: --se can only be --seed, while --s is refused as
// ambiguous further down. The value starts after the first equals sign, so --keys=--seed=3 names a
// file "--seed=3" and sets no seed. When an option is repeated the last one wins: 1, then 2, gives
// 2.
INSTANTIATE_TEST_SUITE_P(
    Gnu, Spellings,
    testing::Values(SpellingCase{{"--seed=5"}, 5, std::nullopt, ""},
                    SpellingCase{{"--seed", "5"}, 5, std::nullopt, ""},
                    SpellingCase{{"--se=7", "--det", "-2"}, 7, -2, ""},
                    SpellingCase{{"--detect=-2", "--k", "a=b"}, std::nullopt, -2, "a=b"},
                    SpellingCase{{"--keys=--seed=3"}, std::nullopt, std::nullopt, "--seed=3"},
                    SpellingCase{{"--keys", "--seed=3"}, std::nullopt, std::nullopt, "--seed=3"},
                    SpellingCase{{"--seed=1", "--seed=2"}, 2, std::nullopt, ""}),
    [](const auto& info) { return NameOfArguments(info.param.arguments); });

// Each prefix is just long enough to be unique where it has to be: --head parts from --help, with
// which it shares --he, and --ver parts from --volume, with which it shares --v.
TEST(Options, AbbreviatedFlagsAreTheFlags) {
    const PlatformOptions o = ParseOptions({"--head", "--fu", "--no", "--ver"});
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.aspectCorrection);
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
}

struct FaultCase {
    Args arguments;
    std::vector<std::string> named;  // what the message must name
};

class OptionFaults : public testing::TestWithParam<FaultCase> {};

// FAIL runs only if parsing returns normally. An exception of another type is not caught here, and
// GoogleTest reports it as a failure.
TEST_P(OptionFaults, AreRefusedNamingTheOption) {
    try {
        ParseOptions(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const OptionsError& e) {
        // The words are searched for one by one, so the message may put them in any order and add
        // others.
        for (const std::string& word : GetParam().named) {
            EXPECT_NE(e.message.find(word), std::string::npos) << e.message;
        }
    }
}

// The space in "--s " matters: without it the search would be met by "--seed", and the message
// could leave out what was typed. Several numbers lie just outside their range: 101 for a volume
// of 0 to 100, 4294967296 for a 32-bit seed. 40000 does not fit the 16-bit --detect, whose largest
// value is 32767.
INSTANTIATE_TEST_SUITE_P(
    Faults, OptionFaults,
    testing::Values(
        FaultCase{{"--bogus"}, {"unknown", "--bogus"}},
        FaultCase{{"--bogus=5"}, {"unknown", "--bogus"}},
        FaultCase{{"--seed"}, {"--seed", "value"}}, FaultCase{{"--keys"}, {"--keys", "value"}},
        FaultCase{{"--headless=yes"}, {"--headless", "no value"}},
        FaultCase{{"--s", "5"}, {"--s ", "ambiguous", "--seed", "--scale"}},
        FaultCase{{"--sc=2"}, {"--sc ", "--scale", "--screenshot"}},
        FaultCase{{"--v"}, {"--v ", "ambiguous", "--version", "--volume"}},
        FaultCase{{"--volume", "101"}, {"--volume", "'101'", "0 to 100"}},
        FaultCase{{"--volume=-1"}, {"--volume", "'-1'"}},
        FaultCase{{"--seed", "x"}, {"--seed", "'x'"}}, FaultCase{{"--seed=x"}, {"--seed", "'x'"}},
        FaultCase{{"--seed", "-1"}, {"--seed", "'-1'"}},
        FaultCase{{"--seed", "4294967296"}, {"--seed"}}, FaultCase{{"--seed", "5x"}, {"--seed"}},
        FaultCase{{"--seed", ""}, {"--seed"}}, FaultCase{{"--seed="}, {"--seed"}},
        FaultCase{{"--keys="}, {"--keys", "needs a value"}},
        FaultCase{{"--screenshot", ""}, {"--screenshot", "needs a value"}},
        FaultCase{{"--detect", "40000"}, {"--detect"}}, FaultCase{{"--linger", "-1"}, {"--linger"}},
        FaultCase{{"--scale", "0"}, {"--scale"}},
        FaultCase{{"--he"}, {"ambiguous", "--help", "--headless"}},
        FaultCase{{"--HEADLESS"}, {"--HEADLESS"}}),
    [](const auto& info) { return NameOfArguments(info.param.arguments); });

struct SeedCase {
    std::optional<uint32_t> option;
    std::optional<uint32_t> script;
    uint32_t seed;
};

class SeedChoice : public testing::TestWithParam<SeedCase> {
  protected:
    // The options and the script's seed outlive a test, so both are cleared, or a later test in
    // the same process would start with this one's seed.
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
    // Despite its name, this call must take a seed that was given. Each case gives at least one,
    // so the result never depends on the time.
    SeedRandomFromClock();
    EXPECT_EQ(RandomSeed(), GetParam().seed);
}

// With both given, the option's 5 beats the script's 7. The last case shows that an option of 0
// counts as given.
INSTANTIATE_TEST_SUITE_P(Precedence, SeedChoice,
                         testing::Values(SeedCase{5, 7, 5}, SeedCase{std::nullopt, 7, 7},
                                         SeedCase{0, std::nullopt, 0}),
                         [](const auto& info) {
                             const SeedCase& c = info.param;
                             // Gives names such as Option5Script7 and Script7. GoogleTest needs
                             // them unique and not empty, which holds while every case has a seed
                             // and no two have the same pair.
                             return (c.option ? "Option" + std::to_string(*c.option) : "") +
                                    (c.script ? "Script" + std::to_string(*c.script) : "");
                         });

TEST(Random, SameSeedSameSequenceAndEveryResultInRange) {
    std::vector<int32_t> first;
    SeedRandom(42);
    for (int i = 0; i < 200; ++i) {
        first.push_back(RandomBelow(7));
        EXPECT_GE(first.back(), 0);
        EXPECT_LT(first.back(), 7);
    }
    // Seeding again must restart the sequence from its beginning, so no other draw may come
    // between this line and the loop.
    SeedRandom(42);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomBelow(7), first[i]);
    }
    // A limit of zero or less leaves no number to choose from, and the answer is 0.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-3), 0);
}

}  // namespace
