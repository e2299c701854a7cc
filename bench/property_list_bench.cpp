// Reads flat property lists of 10^4, 10^5 and 10^6 elements and prints the time each element
// takes once the memory is warm: a reader that stays linear takes about the same time per element
// at every count.
// Dictionaries stop at 5 x 10^5 entries, a million nodes with their keys, the most a list may build.
// Usage: build/bench/property_list_bench [rounds=3]
#include "foundation/PropertyList.h"
#include "testing/HostilePropertyLists.h"

#include "support/BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace corbelan;

namespace {

struct Form
{
    const char *name;
    std::function<QByteArray(int)> build;
    std::vector<int> counts;
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<int> elements{10'000, 100'000, 1'000'000};
    const std::vector<int> entries{10'000, 100'000, 500'000};
    const std::vector<Form> forms{
        {"binary array, one shared element",
         [](int count) { return hostile::binaryArray(count, hostile::Elements::Shared); }, elements},
        {"binary array, distinct elements",
         [](int count) { return hostile::binaryArray(count, hostile::Elements::Distinct); }, elements},
        {"binary dictionary, distinct keys",
         [](int count) { return hostile::binaryDictionary(count, hostile::Elements::Distinct); }, entries},
        {"XML array", [](int count) { return hostile::xmlArray(count); }, elements},
        {"XML dictionary", [](int count) { return hostile::xmlDictionary(count); }, entries},
    };
    for (const Form &form : forms) {
        for (const int count : form.counts) {
            const QByteArray document = form.build(count);
            // One reading first, untimed: memory the process takes from the system for the first
            // time costs a page fault a page, several times the work itself on a virtual machine.
            bool read = parsePropertyList(document).has_value();
            std::vector<double> perElement;
            for (int round = 0; round < rounds; ++round) {
                const double seconds = bench::secondsOf([&] { read = parsePropertyList(document).has_value(); });
                perElement.push_back(seconds * 1e9 / count);
            }
            const QByteArray label = QStringLiteral("%1, %2 elements (%3 KiB, %4)")
                                         .arg(QString::fromLatin1(form.name))
                                         .arg(count)
                                         .arg(document.size() / 1024)
                                         .arg(read ? QStringLiteral("read") : QStringLiteral("refused"))
                                         .toUtf8();
            bench::printMedian(label.constData(), perElement, "ns per element");
        }
    }
    return 0;
}
