#pragma once

#include "compat/engine/MacModel.h"

#include <QDialog>
#include <QList>

namespace corbelan {

class AppModel;
class MenuPicker;
class NativeButton;
class TextField;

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

// Whether "Assess Model" may run: the model text with its leading and trailing spaces and tabs
// removed is not empty. The macOS version may stay empty; the engine judges both.
[[nodiscard]] bool canAssessManualEntry(const QString &draftModel);

// "Choose Another Mac": the sheet in which a model identifier and an installed macOS version are
// typed or picked. Both texts live in the app model (its drafts); the sheet only binds to them.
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

private:
    void rebuildPicker();
    void showDrafts();

    AppModel &m_model;
    MenuPicker *m_picker = nullptr;
    TextField *m_modelField = nullptr;
    TextField *m_versionField = nullptr;
    NativeButton *m_assess = nullptr;
    NativeButton *m_cancel = nullptr;
    bool m_updating = false;
};

} // namespace corbelan
