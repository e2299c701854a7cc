/*
 * Times two competing pieces of work in alternating order and prints their medians on one line. A
 * caller wraps each piece in secondsOf, passes both to alternate, and hands the resulting Sides to
 * printComparison; printMedian serves a single series. Nothing is kept between calls, and the load
 * average is sampled while printing, after the rounds have run.
 */
#include "BenchReport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace corbelan::bench {

// Takes its own copy, so sorting leaves the caller's round order intact. For 4, 1, 3, 2 the middle
// index is 2 and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString loadAverage()
{
    double averages[3] = {};
    // getloadavg may deliver fewer samples than asked for, so anything but three counts as
    // unknown.
    if (::getloadavg(averages, 3) != 3)
        return QStringLiteral("unknown");
    return QStringLiteral("%1 %2 %3 on %4 processors")
        .arg(averages[0], 0, 'f', 2)
        .arg(averages[1], 0, 'f', 2)
        .arg(averages[2], 0, 'f', 2)
        .arg(::sysconf(_SC_NPROCESSORS_ONLN));
}

Sides alternate(int rounds, const std::function<double()> &ours, const std::function<double()> &theirs)
{
    Sides sides;
    for (int round = 0; round < rounds; ++round) {
        // Swapping the order spreads warm-up and caching effects over both sides; with 5 rounds,
        // ours goes first three times.
        if (round % 2 == 0) {
            sides.ours.push_back(ours());
            sides.theirs.push_back(theirs());
        } else {
            sides.theirs.push_back(theirs());
            sides.ours.push_back(ours());
        }
    }
    return sides;
}

namespace {

QString figure(double value, const char *unit, double bytes)
{
    QString text = QStringLiteral("%1 %2").arg(value, 0, 'f', 3).arg(QString::fromLatin1(unit));
    // The rate holds only when value is in seconds: 104857600 bytes in 0.5 s gives 200 MiB/s.
    if (bytes > 0 && value > 0)
        text += QStringLiteral(" (%1 MiB/s)").arg(bytes / value / (1024.0 * 1024.0), 0, 'f', 0);
    return text;
}

} // namespace

void printComparison(const char *label, const char *oursName, const char *theirsName, const Sides &sides,
                     const char *unit, double bytes)
{
    const double ours = median(sides.ours);
    const double theirs = median(sides.theirs);
    // Below 1 means ours was faster.
    const QString ratio = theirs > 0 ? QString::number(ours / theirs, 'f', 3) : QStringLiteral("n/a");
    std::printf("%s: %s median %s, %s median %s, ratio of medians %s/%s %s, %zu rounds %s, load %s\n", label, oursName,
                qPrintable(figure(ours, unit, bytes)), theirsName, qPrintable(figure(theirs, unit, bytes)), oursName,
                theirsName, qPrintable(ratio), std::min(sides.ours.size(), sides.theirs.size()), sides.arrangement,
                qPrintable(loadAverage()));
    std::fflush(stdout);
}

void printMedian(const char *label, const std::vector<double> &values, const char *unit)
{
    // min_element returns end() for an empty vector, which must not be dereferenced.
    const double fastest = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    std::printf("%s: median %.3f %s, fastest %.3f %s, %zu rounds, load %s\n", label, median(values), unit, fastest,
                unit, values.size(), qPrintable(loadAverage()));
    std::fflush(stdout);
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace corbelan::bench
