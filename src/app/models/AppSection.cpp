#include "models/AppSection.h"

#include "foundation/EnumTable.h"

namespace corbelan {
namespace {

struct SectionFacts
{
    AppSection section;
    const char *title;
    const char *symbol;
    char key;
};

constexpr SectionFacts kSections[] = {
    {AppSection::Overview, "Overview", "desktopcomputer", '1'},
    {AppSection::Health, "Health", "waveform.path.ecg", '7'},
    {AppSection::Preparation, "Preparation", "checklist", '2'},
    {AppSection::InstallerUSB, "Installer USB", "externaldrive", '6'},
    {AppSection::Troubleshooting, "Troubleshooting", "lifepreserver", '3'},
    {AppSection::Evidence, "Evidence & Sources", "doc.text.magnifyingglass", '4'},
    {AppSection::Downloads, "Downloads", "arrow.down.circle", '5'},
};

const SectionFacts &factsOf(AppSection section)
{
    for (const SectionFacts &facts : kSections) {
        if (facts.section == section)
            return facts;
    }
    Q_ASSERT_X(false, "AppSection", "section missing from its table");
    return kSections[0];
}

} // namespace

const EnumTable<AppSection> &appSectionTable()
{
    static const EnumTable<AppSection> table{
        {AppSection::Overview, "overview"},
        {AppSection::Health, "health"},
        {AppSection::Preparation, "preparation"},
        {AppSection::InstallerUSB, "installerUSB"},
        {AppSection::Troubleshooting, "troubleshooting"},
        {AppSection::Evidence, "evidence"},
        {AppSection::Downloads, "downloads"},
    };
    return table;
}

QList<AppSection> allAppSections()
{
    QList<AppSection> sections;
    for (const SectionFacts &facts : kSections)
        sections.append(facts.section);
    return sections;
}

QString rawValue(AppSection section)
{
    return appSectionTable().toRaw(section);
}

std::optional<AppSection> appSectionFromRaw(const QString &raw)
{
    return appSectionTable().fromRaw(raw);
}

QString title(AppSection section)
{
    return QString::fromUtf8(factsOf(section).title);
}

QString symbol(AppSection section)
{
    return QString::fromLatin1(factsOf(section).symbol);
}

QChar keyEquivalent(AppSection section)
{
    return QLatin1Char(factsOf(section).key);
}

} // namespace corbelan
