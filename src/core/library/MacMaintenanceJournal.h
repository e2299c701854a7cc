#pragma once

#include "library/MacMaintenanceCheckin.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// The journal of this Mac's maintenance check-ins: one JSON file with schemaVersion 1, at most
// 128,000 bytes and 100 check-ins of any model, newest first. A file that cannot be read is
// never overwritten: recording reads it first and fails with MacLibraryError (Corrupt). Writes
// are atomic, new folders get mode 700 and the file 600.
//
// Keeps no state; every call is synchronous on the caller's thread. Each write replaces the file
// whole, so a reader on another thread sees the old or the new journal.
class MacMaintenanceJournal final
{
public:
    static constexpr qint64 kMaximumBytes = 128000;
    static constexpr qsizetype kMaximumCheckins = 100;
    static constexpr int kSchemaVersion = 1;

    // Without a location the journal uses defaultFile(false).
    explicit MacMaintenanceJournal(std::optional<QString> file = std::nullopt);

    // "Commercial/MacUpdateHistory.json" in the data folder ("Corbelan", or
    // "Corbelan-Development" when `development` is set).
    [[nodiscard]] static QString defaultFile(bool development);
    [[nodiscard]] const QString &file() const { return m_file; }

    // The check-ins, newest checkedAt first, equal times in file order; none without a file.
    // Throws MacLibraryError (Corrupt).
    [[nodiscard]] QList<MacMaintenanceCheckin> load() const;
    // Puts `checkin` first, keeping the newest 100. False, with nothing written, when the newest
    // check-in of the same model has the same readings. Throws MacLibraryError (Corrupt,
    // InvalidEntry when the journal would outgrow its size, Unavailable).
    bool record(const MacMaintenanceCheckin &checkin) const;

private:
    QString m_file;
};

} // namespace corbelan
