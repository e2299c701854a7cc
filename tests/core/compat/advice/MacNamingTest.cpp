#include "compat/advice/MacNaming.h"

#include "CaseName.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

struct DisplayCase
{
    const char *name;
    const char *input;
    const char *expected;
};

class DisplayNameTest : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayNameTest, MergesNamesThatDifferOnlyInTheYear)
{
    EXPECT_EQ(MacNaming::display(QString::fromLatin1(GetParam().input)), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayNameTest,
    ::testing::Values(
        DisplayCase{"two_years", "MacBook Pro (15-inch, 2018) / MacBook Pro (15-inch, 2019)",
                    "MacBook Pro (15-inch, 2018 or 2019)"},
        DisplayCase{"seasons_sorted", "iMac (Retina 5K, 27-inch, Mid 2015) / iMac (Retina 5K, 27-inch, Late 2014)",
                    "iMac (Retina 5K, 27-inch, Late 2014 or Mid 2015)"},
        DisplayCase{"year_only_qualifier", "Mac mini (2020) / Mac mini (2018)", "Mac mini (2018 or 2020)"},
        DisplayCase{"three_names", "MacBook Air (Late 2010) / MacBook Air (Mid 2011) / MacBook Air (Early 2010)",
                    "MacBook Air (Early 2010 or Late 2010 or Mid 2011)"},
        DisplayCase{"equal_keys_keep_input_order", "Mac Pro (Fall 2019) / Mac Pro (Winter 2019)",
                    "Mac Pro (Fall 2019 or Winter 2019)"},
        DisplayCase{"different_sizes_unchanged", "iMac (21.5-inch, 2017) / iMac (27-inch, 2017)",
                    "iMac (21.5-inch, 2017) / iMac (27-inch, 2017)"},
        DisplayCase{"single_name_unchanged", "MacBook Pro (15-inch, 2018)", "MacBook Pro (15-inch, 2018)"},
        DisplayCase{"no_parentheses_unchanged", "Mac Studio / Mac Studio", "Mac Studio / Mac Studio"},
        DisplayCase{"one_part_without_parentheses", "Mac mini (2018) / Mac mini", "Mac mini (2018) / Mac mini"},
        DisplayCase{"other_separator_unchanged", "Mac mini (2018)/Mac mini (2020)", "Mac mini (2018)/Mac mini (2020)"}),
    CaseName());

struct FamilyCase
{
    const char *name;
    std::optional<QString> identifier;
    std::optional<QString> modelName;
    MacFamily expected;
};

class MacFamilyTest : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(MacFamilyTest, IdentifierPrefixFirstThenTheName)
{
    EXPECT_EQ(macFamilyFrom(GetParam().identifier, GetParam().modelName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacFamilyTest,
    ::testing::Values(
        FamilyCase{"laptop_identifier_beats_name", QStringLiteral("MacBookPro15,1"), QStringLiteral("iMac"),
                   MacFamily::Laptop},
        FamilyCase{"imac_pro", QStringLiteral("iMacPro1,1"), std::nullopt, MacFamily::Desktop},
        FamilyCase{"mini_identifier", QStringLiteral("Macmini9,1"), std::nullopt, MacFamily::Mini},
        FamilyCase{"pro_identifier", QStringLiteral("MacPro7,1"), std::nullopt, MacFamily::Tower},
        FamilyCase{"tower_by_name", std::nullopt, QStringLiteral("Mac Pro (2019)"), MacFamily::Tower},
        FamilyCase{"mini_by_name", QStringLiteral("Mac14,3"), QStringLiteral("Mac mini (2023)"), MacFamily::Mini},
        FamilyCase{"laptop_by_name_any_case", QStringLiteral("Mac14,2"), QStringLiteral("MACBOOK Air"),
                   MacFamily::Laptop},
        FamilyCase{"identifier_prefix_is_case_sensitive", QStringLiteral("imac20,1"), std::nullopt, MacFamily::Generic},
        FamilyCase{"studio_is_generic", std::nullopt, QStringLiteral("Mac Studio"), MacFamily::Generic},
        FamilyCase{"nothing_known", std::nullopt, std::nullopt, MacFamily::Generic}),
    CaseName());

} // namespace
