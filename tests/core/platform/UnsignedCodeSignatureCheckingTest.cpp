/*
 * Checks that the signature service for this system reports files as unsigned: no developer ID, no
 * certificate subject and no Apple anchor, and also no developer ID for a path that does not
 * exist.
 */
#include "platform/CodeSignatureChecking.h"
#include "platform/PlatformServices.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Linux has no code signatures: even the running program is unsigned.
TEST(UnsignedCodeSignatureCheckingTest, NoBundleCarriesADeveloperIDSignature)
{
    const auto checking = PlatformServices::system().codeSignatures;
    EXPECT_EQ(checking->developerIDSignature(QCoreApplication::applicationFilePath()), std::nullopt);
    EXPECT_EQ(checking->developerIDSignature(QStringLiteral("/nonexistent/Tessary.app")), std::nullopt);
    EXPECT_FALSE(checking->satisfiesAppleAnchor(QStringLiteral("/bin/sh")));
    EXPECT_EQ(checking->signingCertificateSubject(QStringLiteral("/bin/sh")), std::nullopt);
}

} // namespace
