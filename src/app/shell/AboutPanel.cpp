/*
 * Puts together the text of the About panel and shows it in a dialog. aboutCreditLines() turns a
 * set of facts into an ordered list of lines, leaving out those whose fact is absent, and the
 * panel makes one centred label per line. The text doesn't depend on the dialog, so a caller can
 * compute it again and hand it to setCredits() while the panel is open.
 */
#include "AboutPanel.h"

#include "design/Backdrop.h"
#include "design/BrandMark.h"
#include "design/ThemedLabel.h"
#include "models/AppBrand.h"
#include "views/common/ClearLayout.h"

#include <QVBoxLayout>

namespace corbelan {

namespace {

QString makerLine()
{
    return QStringLiteral("Made by Corbelan.");
}

// "Help: " and the support address and site this build names; none without either.
std::optional<QString> helpLine(const std::optional<QString> &email, const std::optional<QUrl> &site)
{
    QStringList places;
    if (email)
        places << *email;
    if (site)
        places << site->adjusted(QUrl::RemovePath).toString();
    // Nothing is returned instead of a bare "Help: ", so the caller can leave the line out.
    if (places.isEmpty())
        return std::nullopt;
    return QStringLiteral("Help: ") + places.join(QStringLiteral(" · "));
}

ThemedLabel *centred(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent)
{
    auto *label = new ThemedLabel(text, font, color, ThemedLabel::Wrap::On, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A wrapping label has no single natural height; fixing the width settles where lines break,
    // and with it how tall the panel becomes.
    label->setFixedWidth(AboutStyle::standard().width);
    return label;
}

} // namespace

QStringList aboutCreditLines(const AboutFacts &facts)
{
    QStringList lines{makerLine(), facts.provenance};
    // The model count is shown only together with the review date; without one, modelCount is
    // ignored. A count of 40 ends the line with "· 40 Mac models".
    if (facts.reviewedAt) {
        lines.append(QStringLiteral("Compatibility data reviewed ") + *facts.reviewedAt + QStringLiteral(" · ")
                     + QString::number(facts.modelCount) + QStringLiteral(" Mac models"));
    }
    if (facts.sourceCommit)
        lines.append(QStringLiteral("Source ") + AppBrand::shownCommit(*facts.sourceCommit));
    lines.append(QStringLiteral("Based on Apple and OpenCore Legacy Patcher documentation. Tessary doesn’t install "
                                "macOS, apply patches or change your Mac."));
    lines.append(
        QStringLiteral("Not affiliated with Apple or Dortania. OpenCore Legacy Patcher is free from Dortania."));
    if (const std::optional<QString> help = helpLine(facts.supportEmail, facts.supportSite))
        lines.append(*help);
    return lines;
}

// Closing deletes the panel, so whoever keeps a pointer to it must notice that it is gone before
// using it again.
AboutPanel::AboutPanel(const QString &version, const QString &build, const QStringList &credits, QWidget *parent)
    : QDialog(parent)
{
    const AboutStyle &style = AboutStyle::standard();
    setObjectName(QStringLiteral("about-panel"));
    setWindowTitle(QStringLiteral("About Tessary"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *backdrop = Backdrop::filling(this);
    auto *stack = new QVBoxLayout(backdrop);
    stack->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    stack->setSpacing(style.spacing);
    // Ties the backdrop's size to what the layout asks for, so it follows when the credits change
    // in number or length.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(new BrandMark(style.markSize, backdrop), 0, Qt::AlignHCenter);

    stack->addWidget(centred(QStringLiteral("Tessary"), style.nameFont, Theme::Color::text, backdrop));
    QString versionLine = QStringLiteral("Version ") + version;
    // Version 1.2 with build 45 reads "Version 1.2 (Build 45)"; an empty build drops the
    // parentheses too.
    if (!build.isEmpty())
        versionLine += QStringLiteral(" (Build ") + build + QLatin1Char(')');
    auto *versionLabel = centred(versionLine, style.versionFont, Theme::Color::secondaryText, backdrop);
    versionLabel->setObjectName(QStringLiteral("about-version"));
    stack->addWidget(versionLabel);

    // Both members must be set before setCredits(), which gives its labels m_backdrop as parent
    // and adds them to m_credits.
    m_backdrop = backdrop;
    m_credits = new QVBoxLayout;
    m_credits->setSpacing(style.creditSpacing);
    stack->addLayout(m_credits);
    setCredits(credits);
}

void AboutPanel::setCredits(const QStringList &credits)
{
    clearLayout(m_credits);
    for (const QString &line : credits) {
        ThemedLabel *label = centred(line, AboutStyle::standard().creditFont, Theme::Color::text, m_backdrop);
        label->setObjectName(QStringLiteral("about-credit"));
        m_credits->addWidget(label);
    }
}

} // namespace corbelan
