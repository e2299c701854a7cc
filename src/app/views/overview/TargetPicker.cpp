#include "views/overview/TargetPicker.h"

#include "design/TextField.h"
#include "models/AppModel.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace corbelan {

namespace {

// Between a release and what is said of it.
const QString kSeparator = QStringLiteral(" \u2014 ");

} // namespace

TargetPicker::TargetPicker(AppModel &model, bool installerContext, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_installerContext(installerContext)
    , m_menu(new MenuPicker(QStringLiteral("macOS version to assess"), QStringLiteral("assessment-target"), this))
{
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    connect(m_menu, &QComboBox::activated, this, &TargetPicker::choose);
    connect(&model, &AppModel::targetChanged, this, &TargetPicker::rebuild);
    connect(&model, &AppModel::releasesChanged, this, &TargetPicker::rebuild);
    connect(&model, &AppModel::manualChanged, this, &TargetPicker::rebuild);
    // The installed release follows the assessment.
    connect(&model, &AppModel::assessmentChanged, this, &TargetPicker::rebuild);
    rebuild();
}

QComboBox *TargetPicker::menu() const
{
    return m_menu;
}

void TargetPicker::rebuild()
{
    const QSignalBlocker blocker(m_menu);
    m_menu->clear();
    const std::optional<double> target = m_model.target();
    if (!target)
        m_menu->addItem(QStringLiteral("Choose macOS…"), QVariant());
    const std::optional<Release> installed = m_model.installedRelease();
    for (const Release &release : m_model.releases()) {
        QString text = QStringLiteral("macOS ") + release.name;
        if (installed && installed->major == release.major) {
            if (!m_installerContext)
                text += kSeparator + QStringLiteral("installed");
            else if (!m_model.manual())
                text += kSeparator + QStringLiteral("running on this Mac");
        }
        m_menu->addItem(text, release.major);
    }
    int current = -1;
    for (int index = 0; index < m_menu->count(); ++index) {
        const QVariant major = m_menu->itemData(index);
        if (target ? major.isValid() && major.toDouble() == *target : !major.isValid()) {
            current = index;
            break;
        }
    }
    m_menu->setCurrentIndex(current);
}

void TargetPicker::choose(int index)
{
    const QVariant major = m_menu->itemData(index);
    const std::optional<double> chosen = major.isValid() ? std::optional<double>(major.toDouble()) : std::nullopt;
    m_model.setTarget(chosen);
    // A choice the model refused leaves the target as it was; show that again.
    rebuild();
}

} // namespace corbelan
