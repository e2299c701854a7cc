/*
 * Shows a dialog whose drafts live in NavigationState, not in its own fields. Typing or picking
 * writes the draft there and asks the binding to redraw; snapshot() then gathers both drafts and
 * the catalog, and draw() puts them back into the picker, the fields, the messages and the assess
 * button. The free functions hold the input rules, so the messages and the button judge by the
 * same ones. Cancelling clears the showing flag in NavigationState, and assessing is handed to
 * AppModel, which works from the drafts already stored.
 */
#include "ManualEntrySheet.h"

#include "design/Backdrop.h"
#include "design/DesignAccessibility.h"
#include "design/NativeButton.h"
#include "design/TextField.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "views/common/ScreenBinding.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corbelan {

namespace {

// Narrower than QString::trimmed(): line breaks and other kinds of space stay. A tab, "15.7" and a
// space give "15.7"; text that is all blanks gives an empty string, because `start` runs up to
// `end` and the second loop has nothing to do.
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

// The message beside a field, hidden while the field's text is fine.
ThemedLabel *problemLabel(const QString &identifier, int width, QWidget *parent)
{
    auto *label = new ThemedLabel(QString(), Theme::Font::supporting(), Theme::Color::tone(Tone::Critical),
                                  ThemedLabel::Wrap::On, parent);
    label->setObjectName(identifier);
    label->setFixedWidth(width);
    label->hide();
    return label;
}

// The new layout belongs to `into`; callers fill the returned pointer but must not delete it.
QVBoxLayout *group(QVBoxLayout *into, int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    into->addLayout(layout);
    return layout;
}

} // namespace

// The first row is a prompt with an empty tag. A draft the catalog lacks gets a row of its own at
// index 1: "MacBookPro11,3" becomes "MacBookPro11,3 (not in catalog)", and the models follow from
// index 2. So whatever the draft is, some row carries it as its tag, which rebuildPicker() relies
// on. The draft is compared exactly as typed, without trimming.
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

// Checks presence and length after trimming, not the shape or whether the catalog knows the model,
// so a model missing from the catalog can still be entered.
std::optional<QString> manualModelProblem(const QString &draftModel)
{
    const QString model = trimmedSpacesAndTabs(draftModel);
    if (model.isEmpty())
        return QStringLiteral("Enter the model identifier or choose a model from the catalog.");
    if (model.size() > kManualModelMaximumLength) {
        return QStringLiteral("A model identifier has at most %1 characters, for example MacBookPro11,3.")
            .arg(kManualModelMaximumLength);
    }
    return std::nullopt;
}

std::optional<QString> manualVersionProblem(const QString &draftOS)
{
    static const QRegularExpression version(QStringLiteral("^[0-9]{1,2}(\\.[0-9]{1,3}){0,2}$"));
    const QString text = trimmedSpacesAndTabs(draftOS);
    if (text.isEmpty() || version.match(text).hasMatch())
        return std::nullopt;
    return QStringLiteral("Enter a version number such as 15.7 or 10.15.7, or leave the field empty.");
}

// The model is required and the version optional: "MacBookPro11,3" with no version can be
// assessed, 15.7 with no model cannot.
bool canAssessManualEntry(const QString &draftModel, const QString &draftOS)
{
    return !manualModelProblem(draftModel) && !manualVersionProblem(draftOS);
}

// The drafts and the catalog the sheet draws.
struct ManualEntrySheet::Shown
{
    QString draftModel;
    QString draftOS;
    QList<MacModel> models;

    bool operator==(const Shown &) const = default;
};

ManualEntrySheet::ManualEntrySheet(AppModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    const SheetStyle &style = SheetStyle::standard();
    setObjectName(QStringLiteral("manual-entry-sheet"));
    setWindowTitle(QStringLiteral("Choose Another Mac"));
    // Blocks the window the sheet was opened over, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(style.width);

    // Must come before the layout() call below, which needs the layout this puts on the dialog.
    auto *backdrop = Backdrop::filling(this);
    // The sheet takes the backdrop's size as messages come and go, so no bare band stays behind.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto *stack = new QVBoxLayout(backdrop);
    stack->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    stack->setSpacing(style.spacing);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    QVBoxLayout *heading = group(stack, style.groupSpacing);
    m_title = new ThemedLabel(QStringLiteral("Choose Another Mac"), Theme::Font::section(), Theme::Color::text,
                              ThemedLabel::Wrap::Off, backdrop);
    markSummarised(m_title, QAccessible::Heading);
    heading->addWidget(m_title);

    // The width left between the paddings: a sheet 460 wide with a padding of 20 gives 420. Fixing
    // the wrapped labels to it lets their height follow from their text.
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
    m_modelProblem = problemLabel(QStringLiteral("manual-model-problem"), fieldWidth, backdrop);
    modelGroup->addWidget(m_modelProblem);

    QVBoxLayout *versionGroup = group(stack, style.groupSpacing);
    versionGroup->addWidget(new ThemedLabel(QStringLiteral("Installed macOS version"), Theme::Font::label(),
                                            Theme::Color::text, ThemedLabel::Wrap::Off, backdrop));
    m_versionField = new TextField(QStringLiteral("Current macOS version, for example 15.7"),
                                   QStringLiteral("manual-macos-version"), backdrop);
    m_versionField->setAccessibleName(QStringLiteral("Installed macOS version"));
    m_versionField->setFixedWidth(fieldWidth);
    versionGroup->addWidget(m_versionField);
    m_versionProblem = problemLabel(QStringLiteral("manual-version-problem"), fieldWidth, backdrop);
    versionGroup->addWidget(m_versionProblem);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(style.buttonSpacing);
    buttons->addStretch(1);
    m_cancel = new NativeButton(
        QStringLiteral("Cancel"), NativeButton::Role::Cancel, QStringLiteral("manual-cancel"), [this] { cancel(); },
        backdrop);
    // Nothing is passed along, since each edit has already put the drafts into NavigationState.
    // The button does not close the dialog itself.
    m_assess = new NativeButton(
        QStringLiteral("Assess Model"), NativeButton::Role::Primary, QStringLiteral("Assess this selection"),
        [this] { m_model.applyManual(); }, backdrop);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_assess);
    stack->addLayout(buttons);

    // Comes last because bind() ends with a redraw, which needs the picker, fields, messages and
    // assess button to exist.
    bind();
}

// Listens to signals that tell of the person's actions alone. QLineEdit::textEdited stays quiet on
// setText(), and QComboBox::activated on setCurrentIndex(), so draw() can fill the controls
// without writing the drafts again. With textChanged or currentIndexChanged, each redraw would
// feed back into the drafts, and clearing the picker could wipe the model.
void ManualEntrySheet::bind()
{
    NavigationState &navigation = m_model.navigation();
    m_binding = new ScreenBinding(this);
    m_binding->follow(navigation, &NavigationState::stateChanged)
        .follow(m_model.scenario(), &ScenarioAssessment::modelsChanged);
    m_binding->draw<Shown>([this] { return snapshot(); }, [this](const Shown &shown) { draw(shown); });
    // What the person types or picks is drawn at once, so "Assess Model" answers the same keystroke.
    connect(m_modelField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.navigation().setDraftModel(text);
        m_binding->redraw();
    });
    connect(m_versionField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.navigation().setDraftOS(text);
        m_binding->redraw();
    });
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The prompt row carries an empty tag, so choosing it empties the model draft.
        m_model.navigation().setDraftModel(m_picker->itemData(index).toString());
        m_binding->redraw();
    });
    // Closing the sheet any other way (the window's close button, Escape) cancels it too.
    connect(this, &QDialog::rejected, this, [this] { m_model.navigation().setShowingManualEntry(false); });
    m_binding->redraw();
}

ManualEntrySheet::Shown ManualEntrySheet::snapshot() const
{
    const NavigationState &navigation = m_model.navigation();
    return {navigation.draftModel(), navigation.draftOS(), m_model.scenario().models()};
}

void ManualEntrySheet::showEvent(QShowEvent *event)
{
    // The title names what the sheet was opened for, the same words as the control that opened it.
    const QString title = m_model.navigation().confirmingDetails() ? QStringLiteral("Confirm Mac Details")
                                                                   : QStringLiteral("Choose Another Mac");
    setWindowTitle(title);
    m_title->setText(title);
    // Each opening starts on the first field, not on whatever held the keyboard when the sheet
    // closed (Cancel, which would then answer Return). A window brought back from the Dock shows
    // the sheet again without opening it: the keyboard stays where the person left it.
    if (!event->spontaneous())
        m_modelField->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// The answer tells the caller that the key or click has been used up: the first Escape closes the
// list, and the next one closes the sheet.
bool ManualEntrySheet::closeOpenList()
{
    if (!m_picker->view()->isVisible())
        return false;
    m_picker->hidePopup();
    return true;
}

void ManualEntrySheet::cancel()
{
    // Escape reaches the Cancel button's key equivalent too; an open list takes it first.
    if (closeOpenList())
        return;
    // Changes the flag alone; the dialog is not hidden here.
    m_model.navigation().setShowingManualEntry(false);
}

// QDialog routes Escape and the window's close button through reject(). The base call hides the
// dialog and emits rejected(), whose connection in bind() clears the showing flag.
void ManualEntrySheet::reject()
{
    if (closeOpenList())
        return;
    QDialog::reject();
}

// Rebuilt from scratch because the row for a model outside the catalog comes and goes with the
// draft. Typing "MacBook" selects "MacBook (not in catalog)" at index 1; once the text equals a
// catalog id, that row is gone and the model's own row is selected. An empty draft matches the
// prompt at index 0. If two rows had the same tag, the later one would be selected.
void ManualEntrySheet::rebuildPicker(const Shown &shown)
{
    const QString &draft = shown.draftModel;
    const QList<CatalogEntry> entries = catalogEntries(draft, shown.models);
    m_picker->clear();
    int selected = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        m_picker->addItem(entries.at(i).label, entries.at(i).tag);
        if (entries.at(i).tag == draft)
            selected = int(i);
    }
    m_picker->setCurrentIndex(selected);
}

// Puts the drafts back as typed, not trimmed: a space at the end of the text stays, and the cursor
// with it.
void ManualEntrySheet::draw(const Shown &shown)
{
    rebuildPicker(shown);
    // Setting a field's text moves its cursor: only a text that differs is set.
    if (m_modelField->text() != shown.draftModel)
        m_modelField->setText(shown.draftModel);
    if (m_versionField->text() != shown.draftOS)
        m_versionField->setText(shown.draftOS);
    // An empty model is the starting point, not a fault: it only keeps "Assess Model" disabled.
    const std::optional<QString> modelProblem =
        trimmedSpacesAndTabs(shown.draftModel).isEmpty() ? std::nullopt : manualModelProblem(shown.draftModel);
    // Judged at each redraw, so typing 15.7 shows the message at "15." and hides it again with the
    // 7.
    const std::optional<QString> versionProblem = manualVersionProblem(shown.draftOS);
    m_modelProblem->setText(modelProblem.value_or(QString()));
    m_modelProblem->setVisible(modelProblem.has_value());
    m_versionProblem->setText(versionProblem.value_or(QString()));
    m_versionProblem->setVisible(versionProblem.has_value());
    m_assess->setEnabled(canAssessManualEntry(shown.draftModel, shown.draftOS));
}

} // namespace corbelan
