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

    bool operator==(const Choices &) const = default;
};

void fill(QComboBox *menu, const Choices &choices)
{
    const QSignalBlocker blocker(menu);
    menu->clear();
    if (!choices.target)
        menu->addItem(QStringLiteral("Choose a macOS version"));
    for (const Release &release : choices.releases) {
        menu->addItem(QStringLiteral("macOS ") + release.name, release.major);
        if (choices.target && release.major == *choices.target)
            menu->setCurrentIndex(menu->count() - 1);
    }
    menu->setEnabled(!choices.releases.isEmpty());
}

} // namespace

TargetPicker::TargetPicker(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new QComboBox(this);
    m_menu->setObjectName(QStringLiteral("assessment-target"));
    layout->addWidget(m_menu);
    m_binding = new ScreenBinding(this);
    m_binding->follow(&model, &AppModel::assessmentStateChanged);
    m_binding->draw<Choices>(
        [this] {
            return Choices{m_model.releases(), m_model.target()};
        },
        [this](const Choices &choices) { fill(m_menu, choices); });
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
