/*
 * Pins down the exact text that collectionCSV() makes from saved Macs and a table of catalog
 * results keyed by record id. Ordinary records are compared as whole documents. The parameterized
 * suite looks only at the first and last cell of a line, which hold the free text a spreadsheet
 * could take for a formula. The header constant serves both, as the expected start and as the
 * length to skip.
 */
#include "library/MacLibraryStore.h"

#include "CaseName.h"
#include "LibraryTesting.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using librarytest::savedMac;

const QString kHeader =
    QStringLiteral("Name,Model,Installed macOS,Target macOS,Scenario,Date saved,Latest catalog result\r\n");

TEST(MacLibraryCSV, AnEmptyLibraryIsTheHeaderLine)
{
    EXPECT_EQ(MacLibraryStore::collectionCSV({}, {}), kHeader);
}

TEST(MacLibraryCSV, EveryCellIsQuotedAndEveryLineEndsInCRLF)
{
    SavedMac read = savedMac(QStringLiteral("MacBookPro11,1"), QStringLiteral("10.15.7"), 11, 31);
    read.label = QStringLiteral("Anna's \"big\" Mac, upstairs");
    SavedMac manual = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("10.13.6"), 10.15, 2);
    manual.label = QStringLiteral("Office");
    manual.wasManuallyEntered = true;

    // Only the second record has an entry in the table, so the first falls back to "Not checked".
    // A target of 11 is written "11.0", while 10.15 stays "10.15".
    const QString csv = MacLibraryStore::collectionCSV({read, manual}, {{manual.id, QStringLiteral("Official")}});

    EXPECT_EQ(csv, kHeader
                       + "\"Anna's \"\"big\"\" Mac, upstairs\",\"MacBookPro11,1\",\"10.15.7\",\"11.0\",\"Read on "
                         "Mac\",\"2025-01-31T09:15:00Z\",\"Not checked\"\r\n"
                         "\"Office\",\"iMac14,2\",\"10.13.6\",\"10.15\",\"Manual\",\"2025-01-02T09:15:00Z\","
                         "\"Official\"\r\n");
}

struct FormulaCase
{
    const char *name;
    QString label;
    QString review;
    QString expectedCells;
};

class MacLibraryCSVFormula : public testing::TestWithParam<FormulaCase>
{
};

TEST_P(MacLibraryCSVFormula, ACellAFormulaWouldStartWithGetsAnApostrophe)
{
    SavedMac mac = savedMac(QStringLiteral("iMac14,2"), QStringLiteral("11"), 12);
    mac.label = GetParam().label;
    const QString line = MacLibraryStore::collectionCSV({mac}, {{mac.id, GetParam().review}}).mid(kHeader.size());
    // Splitting at commas works because neither label nor review holds one; the comma in
    // "iMac14,2" falls between the two cells taken here. chopped(2) removes the closing CRLF.
    const QString name = line.section(QLatin1Char(','), 0, 0);
    const QString review = line.section(QLatin1Char(','), -1).chopped(2);
    EXPECT_EQ(name + QLatin1Char('|') + review, GetParam().expectedCells);
}

// A leading space doesn't hide the sign: " +x" becomes "' +x" with its space kept, while the minus
// inside "Mac -1" adds nothing.
INSTANTIATE_TEST_SUITE_P(Cells, MacLibraryCSVFormula,
                         testing::Values(FormulaCase{"equals", "=SUM(A1)", "Official", "\"'=SUM(A1)\"|\"Official\""},
                                         FormulaCase{"minus", "-old Mac", "Official", "\"'-old Mac\"|\"Official\""},
                                         FormulaCase{"at", "@home", "Official", "\"'@home\"|\"Official\""},
                                         FormulaCase{"spaced_plus_review", "Mac", " +x", "\"Mac\"|\"' +x\""},
                                         FormulaCase{"plain", "Mac 2", "Mac -1", "\"Mac 2\"|\"Mac -1\""}),
                         CaseName());

} // namespace
} // namespace corbelan
