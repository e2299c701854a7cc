#pragma once

#include "compat/engine/MacModel.h"

#include <QDialog>
#include <QList>

#include <optional>

namespace corbelan {

class AppModel;
class MenuPicker;
class ScreenBinding;
class NativeButton;
class TextField;
class ThemedLabel;

// One entry of the catalog picker: what it shows and the model text choosing it writes.
struct CatalogEntry
{
    QString label;
    QString tag;

    bool operator==(const CatalogEntry &) const = default;
};

// The picker's entries for the typed model text: the "choose" entry (which clears the text), the
// typed text itself when it is not exactly a catalog identifier, then the catalog in order.
[[nodiscard]] QList<CatalogEntry> catalogEntries(const QString &draftModel, const QList<MacModel> &models);

// The longest model text the sheet takes; the longest identifier a Mac has is far shorter.
inline constexpr qsizetype kManualModelMaximumLength = 40;

// What is wrong with the typed model text (trimmed of spaces and tabs): nothing, or the message
// shown beside the field. It must not be empty and must fit kManualModelMaximumLength.
[[nodiscard]] std::optional<QString> manualModelProblem(const QString &draftModel);
// What is wrong with the typed macOS version (trimmed): nothing when it is empty or a version
// number of one to three parts ("15", "15.7", "10.15.7"), else the message beside the field.
[[nodiscard]] std::optional<QString> manualVersionProblem(const QString &draftOS);

// Whether "Assess Model" may run: neither text has a problem. The engine still judges a
// well-formed identifier or version it does not know.
[[nodiscard]] bool canAssessManualEntry(const QString &draftModel, const QString &draftOS = QString());

// "Choose Another Mac" ("Confirm Mac Details" when the verdict asked for it): the sheet in which a
// model identifier and an installed macOS version are typed or picked. Both texts live in the app
// model (its drafts); the sheet follows them and the catalog through a screen binding, and draws
// at once what the person typed.
class ManualEntrySheet final : public QDialog
{
    Q_OBJECT

public:
    ManualEntrySheet(AppModel &model, QWidget *parent = nullptr);

    [[nodiscard]] MenuPicker *catalogPicker() const { return m_picker; }
    [[nodiscard]] TextField *modelField() const { return m_modelField; }
    [[nodiscard]] TextField *versionField() const { return m_versionField; }
    [[nodiscard]] NativeButton *assessButton() const { return m_assess; }
    [[nodiscard]] NativeButton *cancelButton() const { return m_cancel; }

public slots:
    // Escape closes the open model list only; with no list open it cancels the sheet.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Shown;

    // Follows the drafts and the catalog, and writes what is typed or picked into the drafts.
    void bind();
    [[nodiscard]] Shown snapshot() const;
    void draw(const Shown &shown);
    void rebuildPicker(const Shown &shown);
    void cancel();
    [[nodiscard]] bool closeOpenList();

    AppModel &m_model;
    MenuPicker *m_picker = nullptr;
    TextField *m_modelField = nullptr;
    TextField *m_versionField = nullptr;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_modelProblem = nullptr;
    ThemedLabel *m_versionProblem = nullptr;
    NativeButton *m_assess = nullptr;
    NativeButton *m_cancel = nullptr;
    ScreenBinding *m_binding = nullptr;
};

} // namespace corbelan
