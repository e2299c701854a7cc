/*
 * Builds its whole text once, in the constructor, from a model identifier and one flag, and stacks
 * the heading row, the sentence, the steps and the caller's widget from top to bottom. The two
 * static functions choose the wording without needing a widget. Both branch on the same flag, so
 * their variants have to stay in agreement.
 */
#include "OpenCoreHandoff.h"

#include "design/StatusChip.h"
#include "design/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

OpenCoreHandoff::OpenCoreHandoff(const std::optional<QString> &modelID, const QString &identifier, bool externalUSBOnly,
                                 QWidget *actions, QWidget *parent, const OpenCoreHandoffStyle &style)
    : QWidget(parent)
    , m_heading(new ThemedLabel(QStringLiteral("OpenCore not confirmed"), style.headingFont, style.textColor,
                                ThemedLabel::Wrap::On, this))
    , m_chip(new StatusChip(QStringLiteral("Not verified"), Tone::Caution, this))
    , m_sentence(
          new ThemedLabel(sentence(externalUSBOnly), style.sentenceFont, style.textColor, ThemedLabel::Wrap::On, this))
    , m_steps(new ThemedLabel(steps(modelID, externalUSBOnly), style.stepsFont, style.textColor, ThemedLabel::Wrap::On,
                              this))
{
    // The identifier names the heading, not the block itself; with "boot" as identifier the steps
    // label becomes "boot-steps".
    m_heading->setObjectName(identifier);
    m_steps->setObjectName(identifier + QStringLiteral("-steps"));

    auto *headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(style.headingGap);
    // The heading takes the spare width and wraps within it, while the chip keeps its own width.
    headingRow->addWidget(m_heading, 1, Qt::AlignTop);
    headingRow->addWidget(m_chip, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.spacing);
    layout->addLayout(headingRow);
    layout->addWidget(m_sentence);
    layout->addWidget(m_steps);
    // Null leaves this row out; otherwise adding the widget to the layout makes this block its
    // parent and so its owner.
    if (actions)
        layout->addWidget(actions, 0, Qt::AlignLeft);
}

QString OpenCoreHandoff::sentence(bool externalUSBOnly)
{
    return externalUSBOnly
               ? QStringLiteral("Install OpenCore on the external physical USB\u2019s EFI. A portable OpenCore "
                                "Legacy Patcher package is separate from the bootloader.")
               : QStringLiteral("Use a working internal OpenCore path or set up the destination USB\u2019s "
                                "EFI.");
}

QString OpenCoreHandoff::steps(const std::optional<QString> &modelID, bool externalUSBOnly)
{
    // An empty model identifier is shown as it is; only a missing one reads "destination model".
    const QString model = modelID.value_or(QStringLiteral("destination model"));
    // Each variant starts with its own space because it is appended straight to the model. With no
    // identifier and the flag off, the result is "Select destination model → Build and Install
    // OpenCore → choose intended EFI".
    const QString path = externalUSBOnly
                             ? QStringLiteral(" in OpenCore Legacy Patcher\u2019s Settings \u2192 Build and Install "
                                              "OpenCore \u2192 Install to Disk \u2192 external "
                                              "USB physical disk \u2192 its EFI partition")
                             : QStringLiteral(" \u2192 Build and Install OpenCore \u2192 choose intended EFI");
    return QStringLiteral("Select ") + model + path;
}

} // namespace corbelan
