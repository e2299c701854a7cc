#pragma once

#include "models/AppBrand.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QVBoxLayout;

namespace corbelan {

// What the About panel's credits are made of.
struct AboutFacts
{
    // The line naming the build's provenance (Developer ID, notarized, development).
    QString provenance;
    // Present while an assessment exists: the knowledge package's review date and the number of
    // Mac models in the catalog.
    std::optional<QString> reviewedAt;
    qsizetype modelCount = 0;
    std::optional<QString> sourceCommit;
    // Where to get help, when the build names a real address and site.
    std::optional<QString> supportEmail = AppBrand::supportEmail();
    std::optional<QUrl> supportSite = AppBrand::support();
};

// The credit lines, in order: maker, provenance, the reviewed data (with an assessment), the
// source commit (when known, first twelve characters), what the program does not do, who it is
// not affiliated with, and where to get help (left out when the build names no real address).
[[nodiscard]] QStringList aboutCreditLines(const AboutFacts &facts);

// The standard About panel: mark, name, version and build, credits.
class AboutPanel final : public QDialog
{
    Q_OBJECT

public:
    AboutPanel(const QString &version, const QString &build, const QStringList &credits, QWidget *parent = nullptr);

    // Replaces the credit lines; the panel asked for again shows what is true now.
    void setCredits(const QStringList &credits);

private:
    QWidget *m_backdrop = nullptr;
    QVBoxLayout *m_credits = nullptr;
};

} // namespace corbelan
