#pragma once

#include "models/AppState.h"
#include "models/PublishedRecord.h"
#include "system/PreparationFindings.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class Executor;
class HardwareScanning;
class PreparationScanning;

// The Mac shown and the readings of this Mac: the hardware reading (or a profile typed in by
// hand in its place), the last reading of this Mac kept while a hand-entered Mac is shown, and
// the preparation reading (storage, power, external storage, displays).
//
// The Mac shown is published as one record (MacState) with one change signal, emitted once at
// the end of each operation that changed it and only when it did. The preparation-reading flag
// has a signal of its own.
//
// Main thread only. Readings run on the executor and come back to the main thread, to a watcher
// owned by this object, so a result that arrives after it is gone is dropped. Each reading
// carries the generation current when it started and is dropped when the generation has moved
// on: a newer reading, a manual entry or a return to this Mac moves it for hardware readings;
// preparation readings have a generation of their own.
class MacReading final : public QObject
{
    Q_OBJECT

public:
    // Preparation readings younger than this many seconds are not taken again unless forced.
    static constexpr double kFindingsFreshSeconds = 60.0;

    // `hardware` and `preparation` are called on the executor's threads, `now` on the main thread.
    // `installedMemory` is the memory this system reports (0 when it reports none), for a reading
    // whose tools give none.
    MacReading(std::shared_ptr<const HardwareScanning> hardware, std::shared_ptr<const PreparationScanning> preparation,
               std::shared_ptr<Executor> executor, std::function<QDateTime()> now, quint64 installedMemory = 0,
               QObject *parent = nullptr);
    ~MacReading() override;

    // The Mac shown, whether it was entered by hand and whether this Mac is being read.
    [[nodiscard]] const MacState &state() const { return m_state.get(); }
    // The Mac being shown: the last reading of this Mac, or the profile of a manual entry.
    [[nodiscard]] const std::optional<HardwareProfile> &profile() const { return state().profile; }
    // True while the Mac shown was entered by hand.
    [[nodiscard]] bool manual() const { return state().manual; }
    // True while this Mac is being read.
    [[nodiscard]] bool scanning() const { return state().scanning; }
    // True while a preparation reading of this Mac runs.
    [[nodiscard]] bool checkingPreparation() const { return m_checkingPreparation; }

    // The last completed reading of this Mac, kept while a hand-entered Mac is shown.
    [[nodiscard]] const std::optional<HardwareProfile> &detected() const { return m_detected; }
    // True when a hand-entered Mac is shown and a reading of this Mac exists.
    [[nodiscard]] bool canReturnToDetected() const { return manual() && m_detected.has_value(); }
    // The last preparation reading while this Mac is shown; none for a hand-entered Mac, whose
    // preparation this Mac's readings say nothing about.
    [[nodiscard]] std::optional<PreparationFindings> shownFindings() const;

    // Starts a reading of this Mac and returns at once: a reading still running is dropped, the
    // hand-entered Mac is left, and the profile shown stays until the reading arrives. An applied
    // reading becomes detected() and profile(), then readingFinished is emitted.
    void startReading();
    // Shows a Mac typed in by hand; a reading of this Mac still running is dropped.
    void showManual(const HardwareProfile &profile);
    // Shows the last reading of this Mac again; a reading still running is dropped either way.
    // False, with nothing else changed, when this Mac has not been read.
    bool showDetected();
    // Takes a preparation reading of this Mac with the given portability, one at a time; nothing
    // for a hand-entered Mac or before a reading, nor when the last preparation reading is under
    // a minute old and `force` is not set.
    void refreshPreparation(bool force, std::optional<bool> portable);

signals:
    void stateChanged(const corbelan::MacState &state);
    void checkingPreparationChanged(bool checking);
    // A reading of this Mac was applied; profile() holds it.
    void readingFinished();
    // A preparation reading was applied; shownFindings() holds it.
    void preparationReadingFinished();

private:
    void finishReading(qint64 generation, const HardwareProfile &reading);
    void finishPreparationReading(qint64 generation, const PreparationFindings &reading);
    [[nodiscard]] bool findingsAreFresh() const;

    void publishState();
    void publishCheckingPreparation(bool checking);

    std::shared_ptr<const HardwareScanning> m_hardware;
    std::shared_ptr<const PreparationScanning> m_preparation;
    std::shared_ptr<Executor> m_executor;
    std::function<QDateTime()> m_now;
    quint64 m_installedMemory = 0;

    PublishedRecord<MacState> m_state;
    bool m_checkingPreparation = false;
    std::optional<HardwareProfile> m_detected;
    std::optional<PreparationFindings> m_findings;
    qint64 m_generation = 0;
    qint64 m_preparationGeneration = 0;
};

} // namespace corbelan
