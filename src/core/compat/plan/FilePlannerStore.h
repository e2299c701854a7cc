#pragma once

#include "PlannerProgressStoring.h"

#include <QString>
#include <QStringList>

namespace corbelan {

// Keeps the user's preparation answers on disk, one file per scenario key in the planner folder
// (<key>.json, mode 600, folder 700). A saved file that cannot be read is never overwritten: the
// next save keeps it aside as <key>.json.unreadable-<UUID> and puts it back when the new file
// cannot be written; at most three such copies are kept, the oldest pruned once the new file is in
// place. Nothing is cached. Temporary
// files that a killed save left behind are deleted by load() and removeSavedRecords().
class FilePlannerStore final : public PlannerProgressStoring
{
public:
    // Limits of what is saved and what is read back.
    static constexpr qsizetype kMaximumKeyCharacters = 180;
    static constexpr qsizetype kMaximumRevisionBytes = 65536;
    static constexpr qsizetype kMaximumChecks = 32;
    static constexpr qint64 kMaximumFileBytes = 262144;

    // The "Preparation" folder in the data folder. Computing it creates nothing.
    [[nodiscard]] static QString defaultDirectory(bool development);

    explicit FilePlannerStore(QString directory = defaultDirectory(false));

    [[nodiscard]] const QString &directory() const { return m_directory; }

    [[nodiscard]] PlannerLoadResult load(const PlannerContext &context) const override;
    bool save(const PlannerProgress &progress, const PlannerContext &context) override;

    // The saved scenario files and their preserved copies, sorted by name. Other files in the
    // folder are left alone; a folder that cannot be listed gives an empty list.
    [[nodiscard]] QStringList savedRecordFiles() const;
    // The number of saved scenarios; preserved copies are not counted.
    [[nodiscard]] qsizetype savedScenarioCount() const;
    // Deletes the temporary files killed saves left, then every file of savedRecordFiles() in
    // order, and returns how many of the latter there were. The first failed deletion is thrown
    // as FileError; files deleted before it stay deleted.
    qsizetype removeSavedRecords();

private:
    // The file of the context's scenario; throws PlannerStoreError(InvalidContext).
    [[nodiscard]] QString location(const PlannerContext &context) const;

    QString m_directory;
};

} // namespace corbelan
