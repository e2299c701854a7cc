#include "media/PackageVerifier.h"

#include "TestPaths.h"
#include "foundation/Sha256.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PkgutilSignatureChecker.h"
#include "process/ProcessToolRunner.h"
#include "testing/FixtureSignatureChecking.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using Check = PackageVerification::Check;

const QString kTeam = QStringLiteral("S74BDJXQMD");
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString sha256Of(const QByteArray &bytes)
{
    return sha256Hex(bytes);
}

TEST(PackageVerifierTest, StreamingDigestOfALargeFileEqualsSha256sum)
{
    QTemporaryDir folder;
    QByteArray bytes(9 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = static_cast<char>((index * 7919) >> 5);
    const QString path = writeFile(folder, QStringLiteral("large.bin"), bytes);

    const CommandResult sum = ProcessToolRunner().run(QStringLiteral("/usr/bin/sha256sum"), {path}, 60);
    ASSERT_EQ(sum.status, 0) << sum.error.toStdString();
    EXPECT_EQ(PackageVerifier::sha256(path), QString::fromLatin1(sum.output.left(64)));
    EXPECT_EQ(PackageVerifier::sha256(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

struct VerifyCase
{
    const char *name;
    qint64 sizeDelta;     // added to the file's size in the offer
    bool digestMatches;   // the offer carries the file's digest
    bool upperCaseDigest; // the offer writes it in capitals
    bool fileExists;
    Check signature; // what the checker answers
    PackageVerification expected;
    std::optional<QString> reason;
    bool checkerAsked;
};

class PackageVerifyTest : public testing::TestWithParam<VerifyCase>
{
};

TEST_P(PackageVerifyTest, ChecksSizeThenDigestThenSignature)
{
    const VerifyCase &row = GetParam();
    QTemporaryDir folder;
    const QByteArray bytes("package bytes, as reviewed");
    const QString path =
        row.fileExists ? writeFile(folder, QStringLiteral("p.pkg"), bytes) : folder.filePath(QStringLiteral("p.pkg"));
    const QString actual = sha256Of(bytes);
    PatcherDownloadOffer offer;
    offer.size = bytes.size() + row.sizeDelta;
    offer.sha256 = row.digestMatches ? actual : QString(64, QLatin1Char('0'));
    if (row.upperCaseDigest)
        offer.sha256 = offer.sha256.toUpper();
    offer.signerTeam = kTeam;
    FixtureSignatureChecking checker(
        {row.signature, Check::Unavailable, QStringLiteral("Developer ID Installer: X (S74BDJXQMD)")});
    const QDateTime now(QDate(2025, 1, 31), QTime(12, 34, 56), Qt::UTC);

    const PackageVerification result = PackageVerifier::verify(path, offer, checker, now);

    PackageVerification expected = row.expected;
    expected.checkedAt = now;
    if (expected.actualSHA256)
        expected.actualSHA256 = actual;
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result.failureReason(), row.reason);
    EXPECT_EQ(checker.checkedTeams(), row.checkerAsked ? QStringList{kTeam} : QStringList{});
}

const QString kSigner = QStringLiteral("Developer ID Installer: X (S74BDJXQMD)");
const QString kSomeDigest = QStringLiteral("computed");

INSTANTIATE_TEST_SUITE_P(
    Table, PackageVerifyTest,
    testing::Values(
        VerifyCase{"verified",
                   0,
                   true,
                   false,
                   true,
                   Check::Passed,
                   {Check::Passed, Check::Passed, Check::Passed, Check::Unavailable, kSomeDigest, kSigner, {}},
                   std::nullopt,
                   true},
        VerifyCase{"upper_case_published_digest",
                   0,
                   true,
                   true,
                   true,
                   Check::Passed,
                   {Check::Passed, Check::Passed, Check::Passed, Check::Unavailable, kSomeDigest, kSigner, {}},
                   std::nullopt,
                   true},
        VerifyCase{"one_byte_too_long",
                   -1,
                   true,
                   false,
                   true,
                   Check::Passed,
                   {Check::Failed, Check::Failed, Check::Unavailable, Check::Unavailable, {}, {}, {}},
                   QStringLiteral("The file isn’t the size Dortania published."),
                   false},
        VerifyCase{"other_digest",
                   0,
                   false,
                   false,
                   true,
                   Check::Passed,
                   {Check::Passed, Check::Failed, Check::Unavailable, Check::Unavailable, kSomeDigest, {}, {}},
                   QStringLiteral("The file’s SHA-256 doesn’t match Dortania’s published digest."),
                   false},
        VerifyCase{"wrong_signature",
                   0,
                   true,
                   false,
                   true,
                   Check::Failed,
                   {Check::Passed, Check::Passed, Check::Failed, Check::Unavailable, kSomeDigest, kSigner, {}},
                   QStringLiteral("The package isn’t signed by Dortania’s Developer ID."),
                   true},
        VerifyCase{"signature_unavailable",
                   0,
                   true,
                   false,
                   true,
                   Check::Unavailable,
                   {Check::Passed, Check::Passed, Check::Unavailable, Check::Unavailable, kSomeDigest, kSigner, {}},
                   QStringLiteral("The package signature couldn’t be checked."),
                   true},
        VerifyCase{"missing_file",
                   0,
                   true,
                   false,
                   false,
                   Check::Passed,
                   {Check::Unavailable, Check::Unavailable, Check::Unavailable, Check::Unavailable, {}, {}, {}},
                   QStringLiteral("The package signature couldn’t be checked."),
                   false}),
    [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

struct InterpretCase
{
    const char *name;
    const char *fixture;
    qint32 status;
    QString team;
    Check signature;
    Check notarization;
    std::optional<QString> signer;
};

class PkgutilInterpretTest : public testing::TestWithParam<InterpretCase>
{
};

TEST_P(PkgutilInterpretTest, ReadsTheFirstCertificateOfTheReport)
{
    const InterpretCase &row = GetParam();
    QFile fixture((TestPaths::fixturesDir() + QStringLiteral("/pkgutil/")) + QString::fromUtf8(row.fixture));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const PackageSignatureReport report =
        PkgutilSignatureChecker::interpret(QString::fromUtf8(fixture.readAll()), row.status, row.team);
    EXPECT_EQ(report, (PackageSignatureReport{row.signature, row.notarization, row.signer}));
}

const QString kInstaller = QStringLiteral("Developer ID Installer: Mykola Grymalyuk (S74BDJXQMD)");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PkgutilInterpretTest,
    testing::Values(InterpretCase{"signed_notarized", "check-signature-signed-notarized.txt", 0, kTeam, Check::Passed,
                                  Check::Passed, kInstaller},
                    InterpretCase{"other_team", "check-signature-signed-notarized.txt", 0, QStringLiteral("ABCDE12345"),
                                  Check::Failed, Check::Passed, kInstaller},
                    InterpretCase{"non_zero_status", "check-signature-signed-notarized.txt", 1, kTeam, Check::Failed,
                                  Check::Passed, kInstaller},
                    InterpretCase{"indented_with_tabs_not_notarized", "check-signature-signed-not-notarized.txt", 0,
                                  kTeam, Check::Passed, Check::Unavailable, kInstaller},
                    InterpretCase{"application_certificate", "check-signature-application-certificate.txt", 0, kTeam,
                                  Check::Failed, Check::Passed,
                                  QStringLiteral("Developer ID Application: Mykola Grymalyuk (S74BDJXQMD)")},
                    InterpretCase{"no_certificate_status_zero", "check-signature-unsigned.txt", 0, kTeam, Check::Failed,
                                  Check::Unavailable, std::nullopt},
                    InterpretCase{"no_certificate_status_one", "check-signature-unsigned.txt", 1, kTeam,
                                  Check::Unavailable, Check::Unavailable, std::nullopt},
                    InterpretCase{"carriage_returns", "check-signature-crlf-lines.txt", 0, kTeam, Check::Passed,
                                  Check::Unavailable, kInstaller}),
    [](const auto &rowInfo) { return std::string(rowInfo.param.name); });

TEST(PkgutilSignatureCheckerTest, WithoutPkgutilTheSignatureIsUnavailable)
{
    if (QFile::exists(QStringLiteral("/usr/sbin/pkgutil")))
        GTEST_SKIP() << "pkgutil exists here";
    QTemporaryDir folder;
    const ProcessToolRunner runner;
    const PkgutilSignatureChecker checker(runner);
    const PackageSignatureReport report = checker.check(writeFile(folder, QStringLiteral("p.pkg"), "bytes"), kTeam);
    EXPECT_EQ(report.signature, Check::Unavailable);
    EXPECT_EQ(report.signer, std::nullopt);
}

} // namespace
} // namespace corbelan
