/*
 * Runs the hardware and preparation scans in the background and keeps the profile on show, whether
 * detected or entered by hand. Each scan carries the generation number current at its start, and a
 * result whose number has been overtaken is dropped. The two kinds of scan count separately. A
 * preparation scan needs a detected profile on show, so the hardware reading comes first.
 */
#include "models/MacReading.h"

#include "foundation/IsoDate.h"
#include "models/Executor.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

namespace corbelan {

MacReading::MacReading(std::shared_ptr<const HardwareScanning> hardware,
                       std::shared_ptr<const PreparationScanning> preparation, std::shared_ptr<Executor> executor,
                       std::function<QDateTime()> now, quint64 installedMemory, QObject *parent)
    : QObject(parent)
    , m_hardware(std::move(hardware))
    , m_preparation(std::move(preparation))
    , m_executor(std::move(executor))
    , m_now(std::move(now))
    , m_installedMemory(installedMemory)
{
    Q_ASSERT(m_hardware && m_preparation && m_executor && m_now);
}

MacReading::~MacReading() = default;

namespace {

// Where the Mac's own tools give no memory size (another system runs here), the size this system
// reports is this computer's memory all the same.
HardwareProfile withInstalledMemory(HardwareProfile reading, quint64 installedMemory)
{
    // A size from the scan wins, and 0 means this system gave none either. Once the size is filled
    // in, the warning that it is unavailable would be untrue, so it goes too.
    if (reading.memoryBytes || installedMemory == 0)
        return reading;
    reading.memoryBytes = installedMemory;
    reading.warnings.removeAll(HardwareScanner::kMemoryUnavailable);
    return reading;
}

} // namespace

std::optional<PreparationFindings> MacReading::shownFindings() const
{
    // Findings are hidden, not discarded, while a manual profile is shown, and reappear with the
    // detected one.
    return manual() ? std::nullopt : m_findings;
}

void MacReading::startReading()
{
    // Raising the number disowns a scan still running: if scan 1 is under way and showManual()
    // raises the count to 2, the late result of 1 is ignored and the manual profile stays.
    const qint64 generation = ++m_generation;
    MacState &state = m_state.edit();
    state.scanning = true;
    state.manual = false;
    publishState();
    // The work captures the scanner, not this object, so the background part touches no members.
    runInBackground<HardwareProfile>(
        *m_executor, this, Executor::Priority::UserInitiated, [hardware = m_hardware] { return hardware->scan(); },
        [this, generation](const HardwareProfile &reading) { finishReading(generation, reading); });
}

void MacReading::finishReading(qint64 generation, const HardwareProfile &reading)
{
    if (generation != m_generation)
        return;
    m_detected = withInstalledMemory(reading, m_installedMemory);
    MacState &state = m_state.edit();
    state.profile = m_detected;
    state.scanning = false;
    publishState();
    // Sent after the state is published, so listeners find the new profile; an overtaken scan
    // never gets here.
    emit readingFinished();
}

void MacReading::showManual(const HardwareProfile &profile)
{
    // m_detected is left alone, so showDetected() can return to it without another scan.
    ++m_generation;
    MacState &state = m_state.edit();
    state.scanning = false;
    state.manual = true;
    state.profile = profile;
    publishState();
}

bool MacReading::showDetected()
{
    ++m_generation;
    MacState &state = m_state.edit();
    state.scanning = false;
    // With nothing detected yet, the profile and the manual flag stay as they are and the caller
    // gets false.
    if (m_detected) {
        state.profile = m_detected;
        state.manual = false;
    }
    publishState();
    return m_detected.has_value();
}

void MacReading::refreshPreparation(bool force, std::optional<bool> portable)
{
    // `force` skips only the freshness test below, not these conditions.
    if (manual() || !profile() || m_checkingPreparation)
        return;
    if (!force && findingsAreFresh())
        return;

    publishCheckingPreparation(true);
    const qint64 generation = ++m_preparationGeneration;
    runInBackground<PreparationFindings>(
        *m_executor, this, Executor::Priority::Utility,
        [scanner = m_preparation, portable] { return scanner->scan(portable); },
        [this, generation](const PreparationFindings &reading) { finishPreparationReading(generation, reading); });
}

void MacReading::finishPreparationReading(qint64 generation, const PreparationFindings &reading)
{
    if (generation != m_preparationGeneration)
        return;
    publishCheckingPreparation(false);
    // A slot run directly by the checking signal above still sees the old findings; the new ones
    // are in place for preparationReadingFinished. They are stored even if a manual profile is now
    // shown.
    m_findings = reading;
    emit preparationReadingFinished();
}

// Fresh means taken less than a minute ago; a reading time that does not parse, or that lies in
// the future (a clock that was set back), counts as stale.
bool MacReading::findingsAreFresh() const
{
    if (!m_findings)
        return false;
    const std::optional<QDateTime> checkedAt = parseIsoDate(m_findings->checkedAt);
    if (!checkedAt)
        return false;
    // Dividing as a double keeps the fraction: a reading 500 ms in the future gives -0.5 and is
    // stale, where whole seconds would give 0 and pass as fresh.
    const double age = static_cast<double>(checkedAt->msecsTo(m_now())) / 1000.0;
    return age >= 0 && age < kFindingsFreshSeconds;
}

void MacReading::publishState()
{
    if (m_state.takeChange())
        emit stateChanged(m_state.get());
}

void MacReading::publishCheckingPreparation(bool checking)
{
    if (m_checkingPreparation == checking)
        return;
    m_checkingPreparation = checking;
    emit checkingPreparationChanged(checking);
}

} // namespace corbelan
