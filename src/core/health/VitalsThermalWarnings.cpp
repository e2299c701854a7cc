// The thermal check of the vitals advisor: the system's own thermal state (macOS's, or the
// kernel's thermal zones) and speed limit, and on Intel Macs the CPU's heat against its rated
// junction limit.

#include "health/VitalsAdvisor.h"

#include "health/SessionAnalyzerWording.h"
#include "health/SlowVitals.h"
#include "health/ThermalProfile.h"
#include "health/VitalsSample.h"

#include <algorithm>
#include <cmath>

namespace corbelan::VitalsAdvisor {
namespace {

using Topic = VitalsWarning::Topic;

// Starts with a space because it is appended to a finished sentence.
const QString kGpuSharesCooling = QStringLiteral(
    " The CPU and GPU share this Mac’s cooling, so graphics work — including driving several or high-resolution "
    "displays — can keep the CPU hot even when it’s idle.");

bool isLimited(const VitalsSample &sample)
{
    // A missing thermal reading or speed limit counts as not limited. A limit of 100 is full
    // speed, so 99 is the highest value that counts.
    return sample.thermal && sample.thermal->cpuSpeedLimit && *sample.thermal->cpuSpeedLimit <= 99;
}

std::optional<ThermalLevel> levelOf(const std::optional<VitalsSample> &sample)
{
    // Absent when there is no sample or the sample carries no thermal reading; callers treat that
    // differently from a nominal state only where they say so.
    if (!sample || !sample->thermal)
        return std::nullopt;
    return sample->thermal->level;
}

template <typename Read> std::optional<double> meanOf(const QList<VitalsSample> &samples, Read read)
{
    // Samples without the value are left out instead of counting as zero, so 60, absent and 80 are
    // averaged as two values, not three.
    QList<double> values;
    for (const VitalsSample &sample : samples) {
        if (const std::optional<double> value = read(sample))
            values.append(*value);
    }
    return SessionAnalyzer::mean(values);
}

// The facts and clauses the thermal warnings share, computed once per call.
struct HeatContext
{
    // At most the twelve newest samples, cut by thermal(). `latest` is passed in separately and
    // may be absent.
    QList<VitalsSample> window;
    std::optional<VitalsSample> latest;
    std::optional<SlowVitals> slow;
    ThermalProfile profile;

    // Where the newest thermal state came from; macOS when there is none.
    [[nodiscard]] ThermalSource source() const
    {
        return latest && latest->thermal ? latest->thermal->source : ThermalSource::MacOS;
    }

    // Takes the hottest CPU reading of each sample and averages those over the window. It is
    // therefore not the peak of the window, and one brief spike moves it little.
    [[nodiscard]] std::optional<double> hottest() const
    {
        return meanOf(window, [](const VitalsSample &sample) { return sample.cpuCelsius(); });
    }

    [[nodiscard]] std::optional<double> gpuWatts() const
    {
        return meanOf(window, [](const VitalsSample &sample) { return sample.gpuPowerWatts; });
    }

    [[nodiscard]] bool nearLimit() const
    {
        const auto limit = profile.workingLimitCelsius();
        // Within 8 degrees of the working limit: with a limit of 100, a mean of 92 is enough. A
        // missing temperature counts as 0, and a missing limit makes the result false.
        return limit && hottest().value_or(0) >= *limit - 8;
    }

    // Either sign is enough: 80 degrees in the newest sample, or a mean draw of 30 W over the
    // window. The temperature is thus a momentary value, while the power is smoothed.
    [[nodiscard]] bool gpuHot() const
    {
        if (latest && latest->gpuCelsius().value_or(0) >= 80)
            return true;
        const auto watts = gpuWatts();
        return watts && *watts >= 30;
    }

    // Begins with a comma and carries no full stop, so callers can join it to a sentence; it is
    // empty when no temperature was measured.
    [[nodiscard]] QString temperatureClause() const
    {
        const auto celsius = hottest();
        return celsius ? QStringLiteral(", with the hottest CPU core at ") + SessionAnalyzer::celsius(*celsius)
                       : QString();
    }

    // Written to follow directly after a statement, hence the leading space, and empty for an
    // unknown load so that the sentence still reads whole.
    [[nodiscard]] static QString loadClause(std::optional<double> load)
    {
        return load ? QStringLiteral(" while the CPU was about ") + SessionAnalyzer::percent(*load)
                          + QStringLiteral(" busy")
                    : QString();
    }

    // The fan of the newest sample with the highest speed; the first of equals.
    [[nodiscard]] const FanReading *fastestFan() const
    {
        if (!latest || latest->fans.isEmpty())
            return nullptr;
        const auto fastest = std::max_element(latest->fans.cbegin(), latest->fans.cend(),
                                              [](const FanReading &a, const FanReading &b) { return a.rpm < b.rpm; });
        // Points into `latest`, so the pointer is valid only while this context exists and its
        // sample is unchanged.
        return &*fastest;
    }

    // Only the fastest fan decides. Without a reliable maximum both tests are false, so the texts
    // then don't claim that the fans are at their limit.
    [[nodiscard]] bool fansAtMaximum() const
    {
        const FanReading *fan = fastestFan();
        return fan && (fan->atReportedMaximum() || fan->exceedsReportedMaximum());
    }

    [[nodiscard]] QString fanClause() const
    {
        return fansAtMaximum() ? QStringLiteral("; the fans were at their maximum") : QString();
    }

    [[nodiscard]] QString fanSentence() const
    {
        const FanReading *fan = fastestFan();
        if (!fan)
            return {};
        if (fansAtMaximum())
            return QStringLiteral(" The fans are at their maximum.");
        // Reached for a fan below its maximum or one whose maximum isn't reliable; the plain speed
        // is true in both cases.
        return QStringLiteral(" The fan is at %1 rpm.").arg(QString::number(std::llround(fan->rpm)));
    }

    [[nodiscard]] QString gpuSentence() const
    {
        // This test also ensures that the sentence has something to say: a GPU of 80 degrees
        // supplies the first part, and a mean of 30 W supplies the second. Relaxing gpuHot() could
        // leave the list of parts empty.
        if (!gpuHot())
            return {};
        QStringList parts;
        if (const auto celsius = latest ? latest->gpuCelsius() : std::nullopt)
            parts.append(QStringLiteral("reads ") + SessionAnalyzer::celsius(*celsius));
        if (const auto watts = gpuWatts(); watts && *watts >= 1)
            parts.append(QStringLiteral("draws about %1 W").arg(QString::number(std::llround(*watts))));
        // The count from the slow readings wins when there is one, with the profile's count as the
        // fallback. A single display isn't mentioned.
        const std::optional<qint64> displays = slow && slow->displayCount ? slow->displayCount : profile.displayCount;
        QString sentence = QStringLiteral(" The graphics processor ") + SessionAnalyzer::list(parts);
        if (displays && *displays >= 2)
            sentence += QStringLiteral(" while driving %1 displays").arg(QString::number(*displays));
        return sentence + QLatin1Char('.');
    }
};

VitalsWarning criticalState(const HeatContext &context)
{
    // The advice is the same for both sources; only the wording and the stated confidence depend
    // on who reported the state.
    const QString nextStep = QStringLiteral(
        "Save your work and stop heavy tasks. Make sure the vents aren’t blocked and the room isn’t hot. "
        "If it stays critical while idle, shut down, let the Mac cool, then run Apple Diagnostics.");
    if (context.source() == ThermalSource::KernelThermalZones)
        return VitalsWarning{
            Topic::Thermal,
            HealthLevel::Urgent,
            QStringLiteral("The kernel’s thermal zones report a critical thermal state"),
            QStringLiteral("The kernel’s thermal zones rate the thermal state as critical")
                + context.temperatureClause() + QLatin1Char('.'),
            QStringLiteral("A zone has reached its hot or critical trip point, where the kernel warns the system or "
                           "shuts it down to protect the hardware."),
            Confidence::ReportedByKernel,
            nextStep};
    return VitalsWarning{
        Topic::Thermal,
        HealthLevel::Urgent,
        QStringLiteral("macOS reports a critical thermal state"),
        QStringLiteral("macOS’s own thermal state is critical") + context.temperatureClause() + QLatin1Char('.'),
        QStringLiteral("Apple describes this state as significantly reducing performance until the Mac cools down."),
        Confidence::ReportedByMacOS,
        nextStep};
}

VitalsWarning seriousState(const HeatContext &context, std::optional<double> load, bool lightLoad)
{
    // The advice turns on the load: heat that is expected during heavy work is unusual when the
    // processor has little to do.
    const QString nextStep =
        lightLoad ? QStringLiteral("At light load this is unusual. Close apps using graphics or disconnect extra "
                                   "displays to see if it eases; if it continues, run Apple Diagnostics or have the "
                                   "Mac checked.")
                  : QStringLiteral("Expected during long heavy work on some Macs; it finishes more slowly. Keep the "
                                   "vents clear and the room cool.");
    // Both clauses may be empty, in which case only the full stop follows the statement about the
    // state.
    const QString clauses = HeatContext::loadClause(load) + context.temperatureClause() + QLatin1Char('.');
    if (context.source() == ThermalSource::KernelThermalZones)
        return VitalsWarning{Topic::Thermal,
                             HealthLevel::Limited,
                             QStringLiteral("The kernel is slowing the processor to cool down"),
                             QStringLiteral("The kernel’s thermal zones rate the thermal state as serious") + clauses,
                             QStringLiteral("A zone has reached a passive trip point, or the processor throttled "
                                            "itself; the kernel then slows the processor until it cools."),
                             Confidence::ReportedByKernel,
                             nextStep};
    return VitalsWarning{
        Topic::Thermal,
        HealthLevel::Limited,
        QStringLiteral("macOS is reducing performance to cool down"),
        QStringLiteral("macOS’s thermal state is serious") + clauses,
        QStringLiteral("Apple describes this as a high thermal state in which macOS reduces performance and runs the "
                       "fans at maximum."),
        Confidence::ReportedByMacOS,
        nextStep};
}

VitalsWarning speedLimit(const HeatContext &context, std::optional<double> load, bool lightLoad)
{
    // Both start values lie outside what a limited sample can hold at the far end, so the first
    // one replaces both. The caller passes a window in which at least three quarters are limited,
    // so they never reach the text.
    qint64 low = 100;
    qint64 high = 0;
    for (const VitalsSample &sample : context.window) {
        if (!isLimited(sample))
            continue;
        low = std::min(low, *sample.thermal->cpuSpeedLimit);
        high = std::max(high, *sample.thermal->cpuSpeedLimit);
    }
    // Limits of 80, 100, 70 and 80 give "70–80%", because the unlimited sample was skipped above;
    // equal values give a single figure.
    const QString range = low == high ? QString::number(low) + QLatin1Char('%')
                                      : QStringLiteral("%1–%2%").arg(QString::number(low), QString::number(high));
    // Needs positive evidence: without slow readings or a battery reading the Mac isn't described
    // as running on battery.
    const bool onBattery = context.profile.hasBattery == true && context.slow && context.slow->battery
                           && !context.slow->battery->onExternalPower;

    QString meaning;
    Confidence confidence = Confidence::Possible;
    // Heat is tested before the battery, so a hot Mac on battery gets the thermal explanation.
    // Only that case has a measurement behind it and raises the confidence to likely; the other
    // two stay at possible.
    if (context.nearLimit()) {
        meaning = QStringLiteral("The processor is close to its temperature limit (")
                  + context.profile.limitSentence().value_or(QString())
                  + QStringLiteral("), so macOS slows it to stay within it. That protects the hardware; heavy work "
                                   "just runs slower.");
        confidence = Confidence::Likely;
    } else if (onBattery) {
        meaning = QStringLiteral("On battery, macOS can limit speed to manage power; heat can also play a part.");
    } else {
        meaning = QStringLiteral("macOS limits speed for heat or power reasons it doesn’t report in detail.");
    }
    // Added whichever cause was chosen above, since graphics heat can accompany each of them.
    if (context.gpuHot())
        meaning += kGpuSharesCooling;

    QString nextStep;
    // The adapter is suggested only at light load. Under heavy load on battery the general advice
    // for sustained work applies instead.
    if (lightLoad && onBattery)
        nextStep = QStringLiteral("Connect the power adapter and see whether the limit lifts.");
    else if (lightLoad)
        nextStep = QStringLiteral("Speed limits at light load are worth a look: check the GPU readings below and "
                                  "connected displays, and that the vents aren’t blocked. If it continues, run Apple "
                                  "Diagnostics.");
    else
        nextStep = QStringLiteral("This is expected during sustained heavy work with this Mac’s cooling. Keeping the "
                                  "vents clear and the room cool helps; there’s nothing to fix unless it also happens "
                                  "at light load.");

    return VitalsWarning{Topic::SpeedLimit,
                         HealthLevel::Limited,
                         QStringLiteral("CPU speed is being limited"),
                         QStringLiteral("macOS has held the processor at ") + range
                             + QStringLiteral(" of full speed for the last ") + seconds(context.window)
                             + HeatContext::loadClause(load) + context.temperatureClause() + context.fanClause()
                             + QLatin1Char('.'),
                         meaning,
                         confidence,
                         nextStep};
}

// A state that is not nominal is named as its source rates it: a serious state seen only once in
// the recent samples reaches this check too, and must not read as fair.
QString stateClause(std::optional<ThermalLevel> level, ThermalSource source)
{
    // An unknown state is left out just like a nominal one, so the text claims nothing that wasn't
    // reported.
    if (!level || *level == ThermalLevel::Nominal)
        return {};
    const QString rates = source == ThermalSource::KernelThermalZones
                              ? QStringLiteral(", and the kernel’s thermal zones rate the thermal state as ")
                              : QStringLiteral(", and macOS rates the thermal state as ");
    // Fair gets its own wording with an explanation; the other levels use their title in lower
    // case to fit inside the sentence.
    if (*level == ThermalLevel::Fair)
        return rates + QStringLiteral("fair (slightly elevated)");
    return rates + title(*level).toLower();
}

VitalsWarning idleHeat(const HeatContext &context, const QList<VitalsSample> &recent, double load, double average)
{
    const std::optional<ThermalLevel> level = levelOf(context.latest);
    // No reported state counts as quiet, so a missing reading alone doesn't raise the level of the
    // warning.
    const bool quiet = !level || *level == ThermalLevel::Nominal;
    // Counts over all the recent samples, not just the window, so earlier speed limits still
    // matter. Three of them raise the warning from info to investigate, as does a state that isn't
    // nominal.
    const auto history = std::count_if(recent.cbegin(), recent.cend(), isLimited);
    const bool gpuHot = context.gpuHot();
    const QString limitSentence = context.profile.limitSentence().value_or(QString());
    return VitalsWarning{
        Topic::IdleHeat,
        history >= 3 || !quiet ? HealthLevel::Investigate : HealthLevel::Info,
        QStringLiteral("CPU is running hot at light load"),
        QStringLiteral("At about ") + SessionAnalyzer::percent(load)
            + QStringLiteral(" CPU load, the hottest core averaged ") + SessionAnalyzer::celsius(average)
            + QStringLiteral(" over the last ") + seconds(context.window) + stateClause(level, context.source())
            + QLatin1Char('.') + context.gpuSentence() + context.fanSentence(),
        limitSentence
            + QStringLiteral(", and the processor slows itself before reaching it, so this isn’t a danger to the "
                             "hardware. It does leave little headroom: during sustained work, macOS is likely to limit "
                             "CPU speed.")
            + (gpuHot ? kGpuSharesCooling : QString()),
        gpuHot ? Confidence::Likely : Confidence::Possible,
        gpuHot ? QStringLiteral("To see how much the graphics load contributes, disconnect external displays for a few "
                                "minutes and watch these readings. If temperatures stay this high without them, a "
                                "cleaning or service check is a reasonable possibility, not a proven need.")
               : QStringLiteral("Check that the vents aren’t blocked and look for apps using graphics. If it stays "
                                "this hot at idle, run Apple Diagnostics or consider a service check (including "
                                "cleaning) — a possibility, not a proven cause.")};
}

VitalsWarning atLimit(const HeatContext &context, std::optional<double> load, bool lightLoad, double average)
{
    // The load decides how serious this is. At light load it asks for investigation and offers a
    // next step; during heavy work it is informational and has none.
    return VitalsWarning{
        Topic::Heat,
        lightLoad ? HealthLevel::Investigate : HealthLevel::Info,
        QStringLiteral("CPU is at its temperature limit"),
        QStringLiteral("The hottest core averaged ") + SessionAnalyzer::celsius(average)
            + QStringLiteral(" over the last ") + seconds(context.window) + HeatContext::loadClause(load)
            + QLatin1Char('.'),
        context.profile.limitSentence().value_or(QString())
            + QStringLiteral(". At this point the processor slows itself to stay within it, even when macOS reports no "
                             "speed limit")
            + (lightLoad ? QStringLiteral(".")
                         : QStringLiteral("; during heavy work that’s normal behavior, not damage.")),
        Confidence::Measured,
        lightLoad ? std::optional<QString>(QStringLiteral("Close apps you don’t need and check that the vents aren’t "
                                                          "blocked."))
                  : std::nullopt};
}

} // namespace

// Returns at most one warning. The checks run from the system's own critical and serious states
// through the speed limit to measured heat, and the first match ends the search, so a weaker
// finding never appears beside a stronger one.
QList<VitalsWarning> thermal(const std::optional<VitalsSample> &latest, const QList<VitalsSample> &recent,
                             const std::optional<SlowVitals> &slow, const ThermalProfile &profile)
{
    // The maximum with 0 keeps the start valid when there are fewer than twelve samples: 20
    // samples start at index 8, and 5 start at 0.
    const HeatContext context{recent.mid(std::max<qsizetype>(0, recent.size() - 12)), latest, slow, profile};
    const QList<VitalsSample> &window = context.window;
    const std::optional<double> load = meanOf(window, [](const VitalsSample &sample) { return sample.cpu; });
    // An unknown load counts as light, so the texts don't excuse the heat with heavy work that
    // nobody measured.
    const bool lightLoad = !load || *load < 0.5;
    const std::optional<ThermalLevel> level = levelOf(latest);

    // One critical reading is enough; unlike the serious state, it isn't checked against earlier
    // samples.
    if (level == ThermalLevel::Critical)
        return {criticalState(context)};
    if (level == ThermalLevel::Serious) {
        // The serious state must appear in at least two of the last four samples, so a single blip
        // doesn't warn. It then falls through to the checks below, which may still mention it.
        const QList<VitalsSample> lastFour = recent.mid(std::max<qsizetype>(0, recent.size() - 4));
        const auto hot = std::count_if(lastFour.cbegin(), lastFour.cend(), [](const VitalsSample &sample) {
            // Relies on the levels being declared in rising order of severity, so critical samples
            // count as well.
            return sample.thermal && sample.thermal->level >= ThermalLevel::Serious;
        });
        if (hot >= 2)
            return {seriousState(context, load, lightLoad)};
    }
    // The newest sample must itself be limited, so the warning goes away as soon as the limit
    // lifts. At least 8 samples are needed before the share means anything.
    if (window.size() >= 8 && latest && isLimited(*latest)) {
        const auto limited = std::count_if(window.cbegin(), window.cend(), isLimited);
        // Three quarters in whole numbers, without rounding: 9 of 12 or 6 of 8 pass, while 7 of 10
        // fail because 28 is less than 30.
        if (4 * limited >= 3 * window.size())
            return {speedLimit(context, load, lightLoad)};
    }

    const std::optional<double> limit = profile.workingLimitCelsius();
    // The remaining checks compare measured heat with the working limit, so without a limit there
    // is nothing to judge.
    if (!limit || window.size() < 8)
        return {};
    QList<double> temperatures;
    for (const VitalsSample &sample : window) {
        const auto celsius = sample.cpuCelsius();
        // One sample without a CPU temperature ends the check. Past this loop the list therefore
        // has an entry for each of the 8 or more samples, which the dereferences below depend on.
        if (!celsius)
            return {};
        temperatures.append(*celsius);
    }
    const double average = *SessionAnalyzer::mean(temperatures);
    const double coolest = *std::min_element(temperatures.cbegin(), temperatures.cend());
    // With a limit of 100 this needs a load under 25 %, an average of at least 88 and no sample
    // below 80, so a brief peak isn't enough. It comes before the next check, so an average of
    // 99.5 at 10 % load is reported as idle heat. An unknown load can't pass.
    if (load && *load < 0.25 && average >= *limit - 12 && coolest >= *limit - 20)
        return {idleHeat(context, recent, *load, average)};
    // With a limit of 100 an average of 99 is enough, whatever the load. An unknown load reaches
    // this point and is then worded as light.
    if (average >= *limit - 1)
        return {atLimit(context, load, lightLoad, average)};
    return {};
}

} // namespace corbelan::VitalsAdvisor
