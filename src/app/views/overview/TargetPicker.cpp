#include "views/overview/TargetPicker.h"

#include "models/AppModel.h"

#include <QSignalBlocker>

namespace corbelan {

namespace {

// Between a release and what is said of it.
const QString kSeparator = QStringLiteral(" \u2014 ");

} // namespace

TargetPicker::TargetPicker(AppModel &model, bool installerContext, QWidget *parent)
    : QComboBox(parent)
    , m_model(model)
    , m_installerContext(installerContext)
{
    setObjectName(QStringLiteral("assessment-target"));
    setAccessibleName(QStringLiteral("macOS version to assess"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, &TargetPicker::choose);
    // The installed release follows the assessment.
    connect(&model, &AppModel::targetChanged, this, &TargetPicker::rebuild);
    connect(&model, &AppModel::releasesChanged, this, &TargetPicker::rebuild);
    connect(&model, &AppModel::manualChanged, this, &TargetPicker::rebuild);
    connect(&model, &AppModel::assessmentChanged, this, &TargetPicker::rebuild);
    rebuild();
}

void TargetPicker::rebuild()
{
    const QSignalBlocker blocker(this);
    clear();
    const std::optional<double> target = m_model.target();
    if (!target)
        addItem(QStringLiteral("Choose macOS…"), QVariant());
    const std::optional<Release> installed = m_model.installedRelease();
    for (const Release &release : m_model.releases()) {
        QString text = QStringLiteral("macOS ") + release.name;
        if (installed && installed->major == release.major) {
            if (!m_installerContext)
                text += kSeparator + QStringLiteral("installed");
            else if (!m_model.manual())
                text += kSeparator + QStringLiteral("running on this Mac");
        }
        addItem(text, release.major);
    }
    int current = -1;
    for (int index = 0; index < count(); ++index) {
        const QVariant major = itemData(index);
        if (target ? major.isValid() && major.toDouble() == *target : !major.isValid()) {
            current = index;
            break;
        }
    }
    setCurrentIndex(current);
}

void TargetPicker::choose(int index)
{
    const QVariant major = itemData(index);
    const std::optional<double> chosen = major.isValid() ? std::optional<double>(major.toDouble()) : std::nullopt;
    m_model.setTarget(chosen);
    // A choice the model refused leaves the target as it was; show that again.
    rebuild();
}

} // namespace corbelan
