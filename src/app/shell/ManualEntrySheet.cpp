#include "ManualEntrySheet.h"

#include "design/Backdrop.h"
#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corbelan {

namespace {

QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar character) { return character == QLatin1Char(' ') || character == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QVBoxLayout *group(QVBoxLayout *into, int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    into->addLayout(layout);
    return layout;
}

} // namespace

QList<CatalogEntry> catalogEntries(const QString &draftModel, const QList<MacModel> &models)
{
    QList<CatalogEntry> entries{{QStringLiteral("Choose from Tessary’s catalog…"), QString()}};
    const bool inCatalog = std::any_of(models.begin(), models.end(),
                                       [&draftModel](const MacModel &model) { return model.id == draftModel; });
    if (!draftModel.isEmpty() && !inCatalog)
        entries.append({draftModel + QStringLiteral(" (not in catalog)"), draftModel});
    for (const MacModel &model : models)
        entries.append({model.name + QStringLiteral(" — ") + model.id, model.id});
    return entries;
}

bool canAssessManualEntry(const QString &draftModel)
{
    return !trimmedSpacesAndTabs(draftModel).isEmpty();
}

ManualEntrySheet::ManualEntrySheet(AppModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    const SheetStyle &style = SheetStyle::standard();
    setObjectName(QStringLiteral("manual-entry-sheet"));
    setWindowTitle(QStringLiteral("Choose Another Mac"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(style.width);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new Backdrop(this);
    outer->addWidget(backdrop);
    auto *stack = new QVBoxLayout(backdrop);
    stack->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    stack->setSpacing(style.spacing);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    QVBoxLayout *heading = group(stack, style.groupSpacing);
    auto *title = new ThemedLabel(QStringLiteral("Choose Another Mac"), Theme::Font::section(), Theme::Color::text,
                                  ThemedLabel::Wrap::Off, backdrop);
    markSummarised(title, QAccessible::Heading);
    heading->addWidget(title);

    const int fieldWidth = style.width - 2 * style.padding;
    QVBoxLayout *modelGroup = group(stack, style.groupSpacing);
    modelGroup->addWidget(new ThemedLabel(QStringLiteral("Model"), Theme::Font::label(), Theme::Color::text,
                                          ThemedLabel::Wrap::Off, backdrop));
    m_picker = new MenuPicker(QStringLiteral("Catalog model"), QStringLiteral("manual-catalog-model"), backdrop);
    m_picker->setFixedWidth(fieldWidth);
    modelGroup->addWidget(m_picker);
    m_modelField = new TextField(QStringLiteral("Exact model identifier, for example MacBookPro11,3"),
                                 QStringLiteral("manual-model"), backdrop);
    m_modelField->setAccessibleName(QStringLiteral("Model"));
    m_modelField->setFixedWidth(fieldWidth);
    modelGroup->addWidget(m_modelField);
    auto *hint =
        new ThemedLabel(QStringLiteral("Find it in System Information › Hardware Overview › Model Identifier."),
                        Theme::Font::supporting(), Theme::Color::secondaryText, ThemedLabel::Wrap::On, backdrop);
    hint->setFixedWidth(fieldWidth);
    modelGroup->addWidget(hint);

    QVBoxLayout *versionGroup = group(stack, style.groupSpacing);
    versionGroup->addWidget(new ThemedLabel(QStringLiteral("Installed macOS version"), Theme::Font::label(),
                                            Theme::Color::text, ThemedLabel::Wrap::Off, backdrop));
    m_versionField = new TextField(QStringLiteral("Current macOS version, for example 15.7"),
                                   QStringLiteral("manual-macos-version"), backdrop);
    m_versionField->setAccessibleName(QStringLiteral("Installed macOS version"));
    m_versionField->setFixedWidth(fieldWidth);
    versionGroup->addWidget(m_versionField);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(style.buttonSpacing);
    buttons->addStretch(1);
    m_cancel = new NativeButton(
        QStringLiteral("Cancel"), NativeButton::Role::Cancel, QStringLiteral("manual-cancel"),
        [this] { m_model.navigation().setShowingManualEntry(false); }, backdrop);
    m_assess = new NativeButton(
        QStringLiteral("Assess Model"), NativeButton::Role::Primary, QStringLiteral("Assess this selection"),
        [this] { m_model.applyManual(); }, backdrop);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_assess);
    stack->addLayout(buttons);

    NavigationState &navigation = m_model.navigation();
    connect(m_modelField, &QLineEdit::textEdited, &navigation, &NavigationState::setDraftModel);
    connect(m_versionField, &QLineEdit::textEdited, &navigation, &NavigationState::setDraftOS);
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_model.navigation().setDraftModel(m_picker->itemData(index).toString()); });
    connect(&navigation, &NavigationState::draftModelChanged, this, &ManualEntrySheet::showDrafts);
    connect(&navigation, &NavigationState::draftOSChanged, this, &ManualEntrySheet::showDrafts);
    connect(&m_model.scenario(), &ScenarioAssessment::modelsChanged, this, &ManualEntrySheet::showDrafts);
    // Closing the sheet any other way (the window's close button, Escape) cancels it too.
    connect(this, &QDialog::rejected, this, [this] { m_model.navigation().setShowingManualEntry(false); });
    showDrafts();
}

void ManualEntrySheet::rebuildPicker()
{
    const QString draft = m_model.navigation().draftModel();
    const QList<CatalogEntry> entries = catalogEntries(draft, m_model.scenario().models());
    m_picker->clear();
    int selected = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        m_picker->addItem(entries.at(i).label, entries.at(i).tag);
        if (entries.at(i).tag == draft)
            selected = int(i);
    }
    m_picker->setCurrentIndex(selected);
}

void ManualEntrySheet::showDrafts()
{
    if (m_updating)
        return;
    m_updating = true;
    rebuildPicker();
    const NavigationState &navigation = m_model.navigation();
    if (m_modelField->text() != navigation.draftModel())
        m_modelField->setText(navigation.draftModel());
    if (m_versionField->text() != navigation.draftOS())
        m_versionField->setText(navigation.draftOS());
    m_assess->setEnabled(canAssessManualEntry(navigation.draftModel()));
    m_updating = false;
}

} // namespace corbelan
