#include "views/common/TargetPicker.h"

#include "models/AppModel.h"
#include "views/common/ScreenBinding.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace corbelan {
namespace {

// What the menu shows.
struct Choices
{
    QList<Release> releases;
    std::optional<double> target;
    std::optional<double> installedMajor;
    bool manual = false;

    bool operator==(const Choices &) const = default;
};

void fill(QComboBox *menu, const Choices &choices, TargetPicker::Context context)
{
    const QSignalBlocker blocker(menu);
    menu->clear();
    if (!choices.target)
        menu->addItem(QStringLiteral("Choose macOS…"));
    for (const Release &release : choices.releases) {
        const bool installed = choices.installedMajor && *choices.installedMajor == release.major;
        menu->addItem(TargetPicker::itemText(release.name, installed, context, choices.manual), release.major);
        if (choices.target && release.major == *choices.target)
            menu->setCurrentIndex(menu->count() - 1);
    }
    menu->setEnabled(!choices.releases.isEmpty());
}

} // namespace

QString TargetPicker::itemText(const QString &release, bool installed, Context context, bool manual)
{
    const QString text = QStringLiteral("macOS ") + release;
    if (!installed)
        return text;
    if (context == Context::Assessment)
        return text + QStringLiteral(" — installed");
    // A hand-entered Mac is not the one the installer is made on.
    return manual ? text : text + QStringLiteral(" — running on this Mac");
}

TargetPicker::TargetPicker(AppModel &model, Context context, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(context)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new QComboBox(this);
    m_menu->setObjectName(QStringLiteral("assessment-target"));
    // The menu shows no label of its own; its title names it for assistive technology.
    m_menu->setAccessibleName(QStringLiteral("macOS version to assess"));
    layout->addWidget(m_menu);
    m_binding = new ScreenBinding(this);
    m_binding->follow(model, &AppModel::assessmentStateChanged).follow(model, &AppModel::macChanged);
    m_binding->draw<Choices>(
        [this] {
            const std::optional<Release> installed = m_model.installedRelease();
            return Choices{m_model.releases(), m_model.target(),
                           installed ? std::optional<double>(installed->major) : std::nullopt, m_model.manual()};
        },
        [this](const Choices &choices) { fill(m_menu, choices, m_context); });
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        const QVariant major = m_menu->itemData(index);
        if (major.isValid())
            m_model.setTarget(major.toDouble());
        // A refused change leaves the model's target, which the menu shows again at once.
        m_binding->redrawAlways();
    });
    m_binding->redraw();
}

} // namespace corbelan
