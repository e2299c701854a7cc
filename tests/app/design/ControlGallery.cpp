#include "ControlGallery.h"
#include "DesignTesting.h"

#include "design/Appearance.h"
#include "design/BrandTitleView.h"
#include "design/Callout.h"
#include "design/CopyValue.h"
#include "design/DisclosureButton.h"
#include "design/KeyValueRow.h"
#include "design/LinkButton.h"
#include "design/NativeActionCard.h"
#include "design/NativeButton.h"
#include "design/NativeCheckbox.h"
#include "design/ProgressPips.h"
#include "design/QuietButton.h"
#include "design/SectionHeading.h"
#include "design/Spinner.h"
#include "design/StatusChip.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/SymbolIcon.h"
#include "design/ThemedLabel.h"
#include "views/common/MacGlyph.h"
#include "views/common/OpenCoreHandoff.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corbelan::testing {

namespace {

const QStringList kSymbols{
    "desktopcomputer",
    "display",
    "waveform.path.ecg",
    "checklist",
    "externaldrive",
    "externaldrive.fill",
    "internaldrive",
    "lifepreserver",
    "lifepreserver.fill",
    "doc.text",
    "doc.richtext",
    "doc.text.magnifyingglass",
    "arrow.down.circle",
    "arrow.down.circle.fill",
    "clock.arrow.circlepath",
    "app.connected.to.app.below.fill",
    "power",
    "power.circle.fill",
    "checkmark.shield",
    "checkmark.shield.fill",
    "hammer.fill",
    "square.stack.3d.up",
    "chevron.right",
    "gearshape",
    "circle.lefthalf.filled",
    "hand.raised",
    "shippingbox",
    "wrench.and.screwdriver",
};

const std::pair<GlyphMark, const char *> kMarks[] = {
    {GlyphMark::Check, "check"}, {GlyphMark::Exclamation, "exclamation"},
    {GlyphMark::Cross, "cross"}, {GlyphMark::Question, "question"},
    {GlyphMark::Info, "info"},   {GlyphMark::Pause, "pause"},
    {GlyphMark::Down, "down"},   {GlyphMark::Plus, "plus"},
    {GlyphMark::Minus, "minus"},
};

QHBoxLayout *row(QVBoxLayout *into, int spacing = Theme::Space::m)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    into->addLayout(layout);
    return layout;
}

QWidget *heading(const QString &text, QWidget *parent)
{
    return new SectionHeading(text, std::nullopt, parent);
}

} // namespace

QString toneName(Tone tone)
{
    return toneTable().toRaw(tone);
}

ControlGallery::ControlGallery(Page page, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("control-gallery"));
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] { update(); });
    switch (page) {
    case Page::Controls:
        buildControls();
        break;
    case Page::Glyphs:
        buildGlyphs();
        break;
    case Page::Blocks:
        buildBlocks();
        break;
    }
}

QWidget *ControlGallery::remember(const QString &name, QWidget *widget)
{
    m_parts.insert(name, widget);
    return widget;
}

QImage ControlGallery::drawn(Page page, bool dark)
{
    AppearanceScope scope(dark ? AppearancePreference::Dark : AppearancePreference::Light);
    ControlGallery gallery(page);
    showLaidOut(gallery);
    return rendered(gallery);
}

QString ControlGallery::name(Page page)
{
    switch (page) {
    case Page::Controls:
        return QStringLiteral("controls");
    case Page::Glyphs:
        return QStringLiteral("glyphs");
    case Page::Blocks:
        return QStringLiteral("blocks");
    }
    return {};
}

void ControlGallery::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Appearance::shared().resolve(Theme::Color::canvas));
}

void ControlGallery::buildControls()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl);
    page->setSpacing(Theme::Space::l);

    page->addWidget(heading(QStringLiteral("Buttons"), this));
    const std::pair<NativeButton::Role, QString> roles[] = {
        {NativeButton::Role::Primary, "primary"},
        {NativeButton::Role::Secondary, "secondary"},
        {NativeButton::Role::Cancel, "cancel"},
        {NativeButton::Role::Destructive, "destructive"},
        {NativeButton::Role::DestructivePrimary, "destructivePrimary"},
    };
    for (const bool enabled : {true, false}) {
        QHBoxLayout *buttons = row(page);
        for (const auto &[role, name] : roles) {
            const QString title = name == "primary"       ? QStringLiteral("Continue")
                                  : name == "secondary"   ? QStringLiteral("Open Guide")
                                  : name == "cancel"      ? QStringLiteral("Cancel")
                                  : name == "destructive" ? QStringLiteral("Erase")
                                                          : QStringLiteral("Erase Drive");
            auto *button = new NativeButton(
                title, role, "button-" + name, [] {}, this);
            button->setEnabled(enabled);
            buttons->addWidget(remember((enabled ? "button-" : "disabled-button-") + name, button));
        }
        buttons->addStretch(1);
    }
    QHBoxLayout *small = row(page);
    small->addWidget(remember("button-ok", new NativeButton(
                                               "OK", NativeButton::Role::Secondary, "button-ok", [] {}, this)));
    small->addStretch(1);

    page->addWidget(heading(QStringLiteral("Checkboxes"), this));
    QHBoxLayout *boxes = row(page, Theme::Space::xl);
    boxes->addWidget(remember("checkbox-on", new NativeCheckbox("I have a current backup", true, "checkbox-on", this)));
    boxes->addWidget(new NativeCheckbox("Remember this Mac", false, "checkbox-off", this));
    auto *disabledBox = new NativeCheckbox("Not available", true, "checkbox-disabled", this);
    disabledBox->setEnabled(false);
    boxes->addWidget(disabledBox);
    boxes->addStretch(1);

    page->addWidget(heading(QStringLiteral("Links, quiet and disclosure buttons"), this));
    QHBoxLayout *links = row(page, Theme::Space::xl);
    links->addWidget(new LinkButton(
        "Evidence & Sources", LinkButton::Kind::Command, std::nullopt, [] {}, this));
    links->addWidget(new LinkButton(
        "Apple’s upgrade guide", LinkButton::Kind::External, std::nullopt, [] {}, this));
    auto *disabledLink = new LinkButton(
        "Unavailable link", LinkButton::Kind::Command, std::nullopt, [] {}, this);
    disabledLink->setEnabled(false);
    links->addWidget(disabledLink);
    links->addWidget(new QuietButton(
        "Reset answers", std::nullopt, [] {}, this));
    links->addStretch(1);
    QHBoxLayout *disclosures = row(page, Theme::Space::xl);
    disclosures->addWidget(new DisclosureButton("Technical details", false, "disclosure-collapsed", this));
    disclosures->addWidget(new DisclosureButton("Why this verdict", true, "disclosure-expanded", this));
    disclosures->addStretch(1);

    page->addWidget(heading(QStringLiteral("Copy value, action card and progress"), this));
    QHBoxLayout *copy = row(page, Theme::Space::xl);
    copy->addWidget(new CopyValue("model identifier", "MacBookPro11,5", "copy-model", this));
    copy->addWidget(remember("card", new NativeActionCard(
                                         "Prepare this Mac", "Backup, storage and recovery checks", "checklist",
                                         "card-prepare", [] {}, this)));
    copy->addWidget(new NativeActionCard(
        "Installer USB", "Download macOS and write the drive", "externaldrive.fill", "card-usb", [] {}, this));
    copy->addStretch(1);
    QHBoxLayout *progress = row(page, Theme::Space::xl);
    progress->addWidget(new Spinner(this));
    auto *bar = new IndeterminateProgress(this);
    bar->setFixedWidth(200);
    progress->addWidget(bar);
    progress->addWidget(new ProgressPips(2, 5, this));
    progress->addStretch(1);
    page->addStretch(1);
}

void ControlGallery::buildGlyphs()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl);
    page->setSpacing(Theme::Space::l);

    page->addWidget(heading(QStringLiteral("Status glyphs in every tone"), this));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Theme::Space::l);
    grid->setVerticalSpacing(Theme::Space::s);
    int column = 0;
    for (const auto &[mark, markName] : kMarks) {
        int line = 0;
        for (const Tone tone : kAllTones) {
            const QString name = QStringLiteral("glyph-%1-%2").arg(markName, toneName(tone));
            grid->addWidget(remember(name, new StatusGlyph(mark, tone, this)), line++, column);
        }
        grid->addWidget(
            remember(QStringLiteral("large-glyph-%1").arg(markName), new StatusGlyph(mark, Tone::Info, 44, this)), line,
            column);
        ++column;
    }
    page->addLayout(grid);

    page->addWidget(heading(QStringLiteral("Status chips"), this));
    QHBoxLayout *chips = row(page, Theme::Space::s);
    const QString chipTitles[] = {"Supported", "Not verified", "Blocked", "Unknown", "Checked"};
    int index = 0;
    for (const Tone tone : kAllTones)
        chips->addWidget(remember("chip-" + toneName(tone), new StatusChip(chipTitles[index++], tone, this)));
    chips->addStretch(1);

    page->addWidget(heading(QStringLiteral("Macs and brand"), this));
    QHBoxLayout *macs = row(page, Theme::Space::xl);
    const std::pair<MacFamily, const char *> families[] = {
        {MacFamily::Desktop, "desktop"}, {MacFamily::Laptop, "laptop"},   {MacFamily::Mini, "mini"},
        {MacFamily::Tower, "tower"},     {MacFamily::Generic, "generic"},
    };
    for (const auto &[family, familyName] : families)
        macs->addWidget(remember(QStringLiteral("mac-%1").arg(familyName), new MacGlyph(family, this)));
    macs->addWidget(new BrandTitleView(38, this));
    macs->addStretch(1);

    page->addWidget(heading(QStringLiteral("Symbols"), this));
    auto *symbols = new QGridLayout;
    symbols->setSpacing(Theme::Space::m);
    index = 0;
    for (const QString &symbol : kSymbols) {
        auto *icon = new SymbolIcon(symbol, this);
        icon->setIconSize(24);
        icon->setColor(index % 3 == 0 ? Theme::Color::link : Theme::Color::text);
        symbols->addWidget(remember("symbol-" + symbol, icon), index / 14, index % 14);
        ++index;
    }
    page->addLayout(symbols);
    page->addStretch(1);
}

void ControlGallery::buildBlocks()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(Theme::Space::xl, Theme::Space::xl, Theme::Space::xl, Theme::Space::xl);
    page->setSpacing(Theme::Space::m);
    setMinimumWidth(760);

    page->addWidget(new SectionHeading("Callouts", "One for every tone; caution keeps its pale blue fill.", this));
    const QString titles[] = {"This Mac is ready", "Back up before you start", "macOS 15 cannot be installed",
                              "The model could not be confirmed", "Apple still ships security updates"};
    int index = 0;
    for (const Tone tone : kAllTones) {
        QWidget *actions = nullptr;
        if (tone == Tone::Caution) {
            actions = new QWidget(this);
            auto *buttons = new QHBoxLayout(actions);
            buttons->setContentsMargins(0, 0, 0, 0);
            buttons->addWidget(new NativeButton(
                "Open Backup", NativeButton::Role::Primary, "callout-action", [] {}, actions));
            buttons->addWidget(new LinkButton(
                                   "What to back up", LinkButton::Kind::External, std::nullopt, [] {}, actions),
                               0, Qt::AlignVCenter);
            buttons->addStretch(1);
        }
        const std::optional<QString> message =
            index % 2 == 0 ? std::optional<QString>("The checks below were read from this Mac a moment ago.")
                           : std::nullopt;
        page->addWidget(remember("callout-" + toneName(tone), new Callout(tone, glyphMark(tone), titles[index], message,
                                                                          "callout-" + toneName(tone), actions, this)));
        ++index;
    }

    page->addWidget(new SectionHeading("Key and value rows", std::nullopt, this));
    auto *rows = new QWidget(this);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(Theme::Space::l, Theme::Space::s, Theme::Space::l, Theme::Space::s);
    rowsLayout->setSpacing(0);
    rowsLayout->addWidget(new KeyValueRow("Model", "MacBook Pro (Retina, 15-inch, Mid 2015)", KeyValueRow::Text::Plain,
                                          "row-model", rows));
    rowsLayout->addWidget(
        new KeyValueRow("Identifier", "MacBookPro11,5", KeyValueRow::Text::Monospaced, "row-identifier", rows));
    rowsLayout->addWidget(new KeyValueRow("Startup volume free space after the installer", "212 GB",
                                          KeyValueRow::Text::Plain, std::nullopt, rows));
    page->addWidget(remember("grouped-surface", groupedSurface(rows, this)));

    page->addWidget(new SectionHeading("OpenCore hand-off", std::nullopt, this));
    auto *handoffActions = new QWidget(this);
    auto *handoffButtons = new QHBoxLayout(handoffActions);
    handoffButtons->setContentsMargins(0, 0, 0, 0);
    handoffButtons->addWidget(new NativeButton(
        "Open OCLP Guide", NativeButton::Role::Secondary, "handoff-guide", [] {}, handoffActions));
    auto *handoff =
        new OpenCoreHandoff(QStringLiteral("MacBookPro11,5"), "usb-guide-boot-readiness", true, handoffActions, this);
    auto *handoffPanel = new QWidget(this);
    auto *handoffLayout = new QVBoxLayout(handoffPanel);
    handoffLayout->setContentsMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l);
    handoffLayout->addWidget(handoff);
    page->addWidget(tonePanel(handoffPanel, Tone::Caution, this));
    page->addStretch(1);
}

} // namespace corbelan::testing
