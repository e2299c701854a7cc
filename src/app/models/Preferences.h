#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

template <typename E> class EnumTable;
class UserDefaults;

// The user's settings over the user-defaults store. Every setting is read once at creation and
// written back the moment it is set; each setter tells observers of the new value first, also
// when it equals the old one, then writes. Creating the object writes nothing. Main thread only.
class Preferences final : public QObject
{
    Q_OBJECT

public:
    // The window appearance chosen: follow the desktop, or force light or dark.
    enum class Appearance { System, Light, Dark };

    // The user-defaults keys this class owns.
    static constexpr const char *kAppearanceKey = "appearance";
    static constexpr const char *kShowTechnicalDetailsKey = "showTechnicalDetails";
    static constexpr const char *kReopenLastSectionKey = "reopenLastSection";
    static constexpr const char *kRememberTargetKey = "rememberMacOSSelection";
    static constexpr const char *kLastSectionKey = "lastSection";

    // The raw values "system", "light" and "dark", compared exactly.
    [[nodiscard]] static const EnumTable<Appearance> &appearanceTable();
    // In the order the settings window lists them.
    [[nodiscard]] static QList<Appearance> allAppearances();
    // "Match System", "Light", "Dark".
    [[nodiscard]] static QString title(Appearance appearance);

    explicit Preferences(std::shared_ptr<UserDefaults> defaults, QObject *parent = nullptr);
    ~Preferences() override;

    // Over the application's own user defaults.
    [[nodiscard]] static std::unique_ptr<Preferences> makeDefault();

    [[nodiscard]] UserDefaults &defaults() const { return *m_defaults; }

    // The application delegate draws the program as it says, from launch and on every change.
    [[nodiscard]] Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    // Whether technical and compatibility details start expanded.
    [[nodiscard]] bool showTechnicalDetails() const { return m_showTechnicalDetails; }
    void setShowTechnicalDetails(bool show);
    [[nodiscard]] bool reopenLastSection() const { return m_reopenLastSection; }
    void setReopenLastSection(bool reopen);
    // Whether the target chosen for each Mac scenario is remembered across launches.
    [[nodiscard]] bool rememberTarget() const { return m_rememberTarget; }
    void setRememberTarget(bool remember);

    // The stored last section, offered only while reopenLastSection() is on. Setting nothing
    // removes the key; setting writes whatever reopenLastSection() says.
    [[nodiscard]] std::optional<QString> lastSection() const;
    void setLastSection(const std::optional<QString> &section);

    // The sentence saying that settings can't be saved and where, while writing them fails; the
    // values set stay in effect in memory. Changes once when writing starts failing and once when
    // it works again, however often it is retried.
    [[nodiscard]] std::optional<QString> saveFailure() const;

signals:
    void appearanceChanged(corbelan::Preferences::Appearance appearance);
    void showTechnicalDetailsChanged(bool show);
    void reopenLastSectionChanged(bool reopen);
    void rememberTargetChanged(bool remember);
    void saveFailureChanged(const std::optional<QString> &failure);

private:
    std::shared_ptr<UserDefaults> m_defaults;
    Appearance m_appearance = Appearance::System;
    bool m_showTechnicalDetails = false;
    bool m_reopenLastSection = false;
    bool m_rememberTarget = true;
};

} // namespace corbelan
