#include "design/ExternalLink.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

struct AddressCase
{
    const char *address;
    bool opens;
};

void PrintTo(const AddressCase &addressCase, std::ostream *out)
{
    *out << '"' << addressCase.address << '"';
}

class ExternalLinkOpen : public ::testing::TestWithParam<AddressCase>
{
protected:
    ExternalLinkOpen()
    {
        ExternalLink::setOpener([this](const QUrl &url) { m_opened.append(url); });
    }
    ~ExternalLinkOpen() override { ExternalLink::setOpener({}); }

    QList<QUrl> m_opened;
};

TEST_P(ExternalLinkOpen, OpensOnlySecureWebAddresses)
{
    const AddressCase &addressCase = GetParam();
    ExternalLink::open(QString::fromUtf8(addressCase.address));
    if (!addressCase.opens) {
        EXPECT_TRUE(m_opened.isEmpty());
        return;
    }
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.constFirst(), QUrl(QString::fromUtf8(addressCase.address)));
}

INSTANTIATE_TEST_SUITE_P(
    DesignSystem, ExternalLinkOpen,
    ::testing::Values(AddressCase{"https://support.apple.com/en-us/102662", true},
                      AddressCase{"https://dortania.github.io/OpenCore-Legacy-Patcher/BUILD.html#building", true},
                      AddressCase{"http://support.apple.com/en-us/102662", false},
                      AddressCase{"HTTPS://support.apple.com/en-us/102662", false},
                      AddressCase{"Https://support.apple.com/", false}, AddressCase{"https://exa mple.com/", false},
                      AddressCase{"https://[::1", false}, AddressCase{"support.apple.com/en-us/102662", false},
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"", false}));

} // namespace
} // namespace corbelan
