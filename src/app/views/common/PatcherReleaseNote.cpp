/*
 * Builds a small widget with a fact's text and, under it, a link that hands the release page's
 * address to the caller's callback. The returned widget parents both parts.
 */
#include "views/common/PatcherReleaseNote.h"

#include "design/LinkButton.h"
#include "design/Theme.h"
#include "views/common/OfficialLinks.h"
#include "views/common/PaneLayout.h"

#include <QVBoxLayout>

namespace corbelan {

QWidget *patcherReleaseNote(const Fact &fact, const QString &linkId, std::function<void(const QString &)> open,
                            QWidget *parent)
{
    auto *note = new QWidget(parent);
    QVBoxLayout *layout = stacked(note, Theme::Space::s);
    layout->addWidget(makeFactLabel(fact, note));
    // Read before the link is built, because the lambda's capture moves `open` out and testing it
    // afterwards would be unreliable. Without a callback the link is still shown, but disabled.
    const bool opens = static_cast<bool>(open);
    auto *link = new LinkButton(
        QStringLiteral("OCLP Releases on GitHub"), LinkButton::Kind::External, linkId,
        [open = std::move(open)] {
            if (open)
                open(QString::fromLatin1(OfficialLinks::oclpReleases));
        },
        note);
    link->setEnabled(opens);
    layout->addWidget(link, 0, Qt::AlignLeft);
    return note;
}

} // namespace corbelan
