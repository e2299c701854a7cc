/*
 * Checks which URLs DownloadPolicy accepts for four purposes: the package itself, redirects during
 * its download, the releases API and release pages. offerFor() supplies a valid offer, and the
 * table rows vary the URL or file name around it, so a failing row points to the rule that broke.
 * The package check compares the host as written, while the redirect check ignores its letter case
 * and takes its hosts from the offer. The last test covers the name suggested for saving.
 */
#include "media/DownloadPolicy.h"

#include "media/PatcherDownloadOffer.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

const QString kAsset =
    QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/OpenCore-Patcher.pkg");

// The default file name equals the last path segment of kAsset, so offerFor(kAsset) agrees with
// itself. The version is fixed at 2.4.1 whatever the URL says.
PatcherDownloadOffer offerFor(const QString &url, const QString &fileName = QStringLiteral("OpenCore-Patcher.pkg"))
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.fileName = fileName;
    offer.url = url;
    offer.allowedHosts = {QStringLiteral("github.com"), QStringLiteral("objects.githubusercontent.com"),
                          QStringLiteral("api.github.com")};
    return offer;
}

struct AssetCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char *name;
    QString url;
    QString fileName;
    bool official;
};

class OfficialAssetTest : public testing::TestWithParam<AssetCase>
{
};

TEST_P(OfficialAssetTest, JudgesTheOffersOwnUrl)
{
    EXPECT_EQ(DownloadPolicy::official().isOfficialAsset(offerFor(GetParam().url, GetParam().fileName)),
              GetParam().official);
}

const QString kFile = QStringLiteral("OpenCore-Patcher.pkg");
const QString kPath = QStringLiteral("/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/");

INSTANTIATE_TEST_SUITE_P(
    Table, OfficialAssetTest,
    testing::Values(
        AssetCase{"release_download", kAsset, kFile, true},
        AssetCase{"with_port_and_query", QStringLiteral("https://github.com:443") + kPath + kFile + "?x=1", kFile,
                  true},
        AssetCase{"percent_encoded_name", QStringLiteral("https://github.com") + kPath + "OpenCore%20Patcher.pkg",
                  QStringLiteral("OpenCore Patcher.pkg"), true},
        AssetCase{"plain_http", QStringLiteral("http://github.com") + kPath + kFile, kFile, false},
        AssetCase{"scheme_in_capitals", QStringLiteral("HTTPS://github.com") + kPath + kFile, kFile, false},
        AssetCase{"host_in_capitals", QStringLiteral("https://GitHub.com") + kPath + kFile, kFile, false},
        AssetCase{"tag_page_not_download",
                  QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/") + kFile, kFile,
                  false},
        AssetCase{"other_repository",
                  QStringLiteral("https://github.com/someone/OpenCore-Legacy-Patcher/releases/"
                                 "download/2.4.1/")
                      + kFile,
                  kFile, false},
        AssetCase{"file_name_case_differs", kAsset, QStringLiteral("opencore-patcher.pkg"), false},
        AssetCase{"file_name_differs", kAsset, QStringLiteral("OpenCore-Patcher-2.4.1.pkg"), false},
        AssetCase{"other_host", QStringLiteral("https://github.com.evil.example") + kPath + kFile, kFile, false},
        AssetCase{"user_info_hides_host", QStringLiteral("https://github.com@evil.example") + kPath + kFile, kFile,
                  false},
        AssetCase{"dot_segments_leave_the_folder",
                  QStringLiteral("https://github.com") + kPath + "../../../../../evil/x/" + kFile, kFile, false},
        AssetCase{"backslash", QStringLiteral("https://github.com\\@evil.example") + kPath + kFile, kFile, false},
        AssetCase{"empty_host", QStringLiteral("https://") + kPath + kFile, kFile, false},
        AssetCase{"not_a_url", QStringLiteral("OpenCore-Patcher.pkg"), kFile, false},
        AssetCase{"file_scheme",
                  QStringLiteral("file:///dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/") + kFile, kFile,
                  false}),
    [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

struct AllowedCase
{
    const char *name;
    // nullopt stands for a redirect that gives no URL, which must be refused.
    std::optional<QString> url;
    bool allowed;
};

class AllowedRedirectTest : public testing::TestWithParam<AllowedCase>
{
};

TEST_P(AllowedRedirectTest, AllowsHttpsOnListedHostsOnly)
{
    // The offer is the same for every row, so the answer depends on the URL alone, measured
    // against the three hosts that offerFor() lists.
    EXPECT_EQ(DownloadPolicy::official().isAllowed(GetParam().url, offerFor(kAsset)), GetParam().allowed);
}

// Path and query are free here, since a redirect may lead to any location on a listed host.
// "Objects.GitHubUserContent.com" matches its lower-case entry, but the scheme must still be
// written as lower-case https. A listed name placed before an @ is user info and does not count as
// the host.
INSTANTIATE_TEST_SUITE_P(
    Table, AllowedRedirectTest,
    testing::Values(AllowedCase{"listed_host", QStringLiteral("https://objects.githubusercontent.com/any/path?sig=1"),
                                true},
                    AllowedCase{"mixed_case_host", QStringLiteral("https://Objects.GitHubUserContent.com/x"), true},
                    AllowedCase{"no_url", std::nullopt, false},
                    AllowedCase{"plain_http", QStringLiteral("http://objects.githubusercontent.com/x"), false},
                    AllowedCase{"scheme_in_capitals", QStringLiteral("HTTPS://objects.githubusercontent.com/x"), false},
                    AllowedCase{"no_host", QStringLiteral("https:///x"), false},
                    AllowedCase{"unlisted_host", QStringLiteral("https://evil.example/x"), false},
                    AllowedCase{"listed_name_as_user_info", QStringLiteral("https://github.com@evil.example/x"), false},
                    AllowedCase{"other_scheme", QStringLiteral("ftp://github.com/x"), false}),
    [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

TEST(DownloadPolicyTest, AnEmptyHostListRefusesEveryRedirect)
{
    PatcherDownloadOffer offer = offerFor(kAsset);
    offer.allowedHosts.clear();
    // kAsset is on github.com, which the offer listed until the line above, so the refusal shows
    // that no built-in host list steps in when the offer's own is empty.
    EXPECT_FALSE(DownloadPolicy::official().isAllowed(kAsset, offer));
}

TEST(DownloadPolicyTest, OfficialApiIsTheExactReleasesPathOnTheApiHost)
{
    const DownloadPolicy policy = DownloadPolicy::official();
    const QString api = QStringLiteral("https://api.github.com/repos/dortania/OpenCore-Legacy-Patcher/releases");
    EXPECT_TRUE(policy.isOfficialAPI(api));
    // A query is left out of the comparison, so paging parameters can be added to the official
    // address.
    EXPECT_TRUE(policy.isOfficialAPI(api + QStringLiteral("?per_page=10")));
    EXPECT_FALSE(
        policy.isOfficialAPI(QStringLiteral("http://api.github.com/repos/dortania/OpenCore-Legacy-Patcher/releases")));
    EXPECT_FALSE(
        policy.isOfficialAPI(QStringLiteral("https://API.github.com/repos/dortania/OpenCore-Legacy-Patcher/releases")));
    // The path has to match as a whole: even one trailing slash makes it a different address.
    EXPECT_FALSE(policy.isOfficialAPI(api + QStringLiteral("/")));
    EXPECT_FALSE(policy.isOfficialAPI(QStringLiteral("/repos/dortania/OpenCore-Legacy-Patcher/releases")));
}

TEST(DownloadPolicyTest, ReleasePagesMustStayUnderTheProjectsReleasesOnTheWebHost)
{
    const DownloadPolicy policy = DownloadPolicy::official();
    EXPECT_TRUE(
        policy.isReleasePage(QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1")));
    EXPECT_FALSE(
        policy.isReleasePage(QStringLiteral("http://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1")));
    // This host begins with "github.com", so comparing only the start of the URL would let it
    // pass.
    EXPECT_FALSE(policy.isReleasePage(
        QStringLiteral("https://github.com.evil.example/dortania/OpenCore-Legacy-Patcher/releases/tag/1")));
    EXPECT_FALSE(policy.isReleasePage(QStringLiteral("https://github.com/dortania/Other/releases/tag/2.4.1")));
    // The raw text starts with the releases folder, but the two ".." steps remove "releases" and
    // the repository name and leave /dortania/x. A plain prefix comparison would accept it.
    EXPECT_FALSE(
        policy.isReleasePage(QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/../../x")));
}

TEST(DownloadPolicyTest, SuggestedFileNameFollowsTheVersionNotTheAssetName)
{
    // The asset name is deliberately unrelated to the result, so the expected name can come only
    // from the version, 2.4.1.
    PatcherDownloadOffer offer = offerFor(kAsset, QStringLiteral("Anything.pkg"));
    EXPECT_EQ(offer.suggestedFileName(), QStringLiteral("OpenCore-Patcher-2.4.1.pkg"));
}

} // namespace
} // namespace corbelan
