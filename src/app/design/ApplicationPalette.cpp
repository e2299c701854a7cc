#include "design/ApplicationPalette.h"

#include "design/Appearance.h"
#include "design/ApplicationStyle.h"
#include "design/DesktopAppearance.h"
#include "design/ThemePalette.h"

#include <QApplication>
#include <QStyleFactory>

namespace corbelan {

namespace {

// The desktop as "system" reads it while the application palette is the program's: its stated
// colour scheme, else the lightness of the palette it gave the program, not of the themed one.
class PaletteBackedDesktop final : public DesktopAppearance
{
public:
    PaletteBackedDesktop(std::unique_ptr<DesktopAppearance> desktop, QPalette palette)
        : m_desktop(std::move(desktop))
        , m_palette(std::move(palette))
    {
        if (m_desktop)
            connect(m_desktop.get(), &DesktopAppearance::changed, this, &DesktopAppearance::changed);
    }

    [[nodiscard]] std::optional<bool> prefersDark() const override
    {
        if (const std::optional<bool> stated = m_desktop ? m_desktop->prefersDark() : std::nullopt)
            return stated;
        return paletteLooksDark(m_palette);
    }
    [[nodiscard]] bool reducesMotion() const override { return m_desktop && m_desktop->reducesMotion(); }

private:
    std::unique_ptr<DesktopAppearance> m_desktop;
    QPalette m_palette;
};

} // namespace

ApplicationPalette::ApplicationPalette(QObject *parent)
    : QObject(parent)
    , m_desktop(QApplication::palette())
    , m_desktopStyle(QApplication::style()->name())
{
    // The style first: a new style may put its own palette in place.
    QApplication::setStyle(new ApplicationStyle(QStyleFactory::create(m_desktopStyle)));
    Appearance &appearance = Appearance::shared();
    appearance.setDesktop(std::make_unique<PaletteBackedDesktop>(makeDesktopAppearance(), m_desktop));
    connect(&appearance, &Appearance::darkChanged, this, &ApplicationPalette::apply);
    apply();
}

ApplicationPalette::~ApplicationPalette()
{
    QApplication::setStyle(m_desktopStyle);
    QApplication::setPalette(m_desktop);
    Appearance::shared().setDesktop(makeDesktopAppearance());
}

QPalette ApplicationPalette::themed(const QPalette &desktop)
{
    const Appearance &appearance = Appearance::shared();
    QPalette palette = themedPalette(desktop, Theme::Color::canvas);
    // The bevels and frames the toolkit draws around fields, lists and scroll-bar handles.
    const QColor separator = appearance.resolve(Theme::Color::separator);
    const QColor surface = appearance.resolve(Theme::Color::surface);
    palette.setColor(QPalette::Light, surface.lighter(115));
    palette.setColor(QPalette::Midlight, surface);
    palette.setColor(QPalette::Mid, separator);
    palette.setColor(QPalette::Dark, separator.darker(130));
    palette.setColor(QPalette::Shadow, appearance.resolve(Theme::Color::text));
    palette.setColor(QPalette::Link, appearance.resolve(Theme::Color::link));
    palette.setColor(QPalette::Disabled, QPalette::Base, appearance.resolve(Theme::Color::canvas));
    return palette;
}

void ApplicationPalette::apply()
{
    QApplication::setPalette(themed(m_desktop));
}

} // namespace corbelan
