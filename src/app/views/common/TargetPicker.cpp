#include "views/common/TargetPicker.h"

#include "models/AppModel.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace corbelan {

TargetPicker::TargetPicker(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new QComboBox(this);
    m_menu->setObjectName(QStringLiteral("assessment-target"));
    layout->addWidget(m_menu);
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        const QVariant major = m_menu->itemData(index);
        if (major.isValid())
            m_model.setTarget(major.toDouble());
        // A refused change leaves the model's target, which the menu shows again.
        fill();
    });
    connect(&model, &AppModel::releasesChanged, this, [this] { fill(); });
    connect(&model, &AppModel::targetChanged, this, [this] { fill(); });
    fill();
}

void TargetPicker::fill()
{
    const QSignalBlocker blocker(m_menu);
    m_menu->clear();
    const std::optional<double> target = m_model.target();
    if (!target)
        m_menu->addItem(QStringLiteral("Choose a macOS version"));
    for (const Release &release : m_model.releases()) {
        m_menu->addItem(QStringLiteral("macOS ") + release.name, release.major);
        if (target && release.major == *target)
            m_menu->setCurrentIndex(m_menu->count() - 1);
    }
    m_menu->setEnabled(!m_model.releases().isEmpty());
}

} // namespace corbelan
