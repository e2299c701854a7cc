// Reads flat property lists of 10^4, 10^5 and 10^6 elements and prints the time each element
// takes once the memory is warm: a reader that stays linear takes about the same time per element
// at every count.
// Dictionaries stop at 5 x 10^5 entries, a million nodes with their keys, the most a list may build.
// XML lists with 10^4 to 10^5 attributes on one element, or declared in the document type, print the
// time per attribute: a reader that stays linear takes no more per attribute as they grow.
// Usage: build/bench/property_list_bench [rounds=3] [only the forms whose name contains this]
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
    const char *unit = "ns per element";
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<int> elements{10'000, 100'000, 1'000'000};
    const std::vector<int> entries{10'000, 100'000, 500'000};
    const std::vector<int> attributes{10'000, 30'000, 100'000};
    using hostile::AttributesOn;
    const std::vector<Form> forms{
        {"binary array, one shared element",
         [](int count) { return hostile::binaryArray(count, hostile::Elements::Shared); }, elements},
        {"binary array, distinct elements",
         [](int count) { return hostile::binaryArray(count, hostile::Elements::Distinct); }, elements},
        {"binary dictionary, distinct keys",
         [](int count) { return hostile::binaryDictionary(count, hostile::Elements::Distinct); }, entries},
        {"XML array", [](int count) { return hostile::xmlArray(count); }, elements},
        {"XML dictionary", [](int count) { return hostile::xmlDictionary(count); }, entries},
        {"XML array of strings with 12 attributes each",
         [](int count) { return hostile::xmlArrayOfAttributedStrings(count, 12); }, elements},
        {"XML attributes on the plist element",
         [](int count) { return hostile::xmlWithAttributes(AttributesOn::Plist, count); }, attributes,
         "ns per attribute"},
        {"XML attributes on a key", [](int count) { return hostile::xmlWithAttributes(AttributesOn::Key, count); },
         attributes, "ns per attribute"},
        {"XML attributes declared in the document type",
         [](int count) { return hostile::xmlWithDeclaredAttributes(count); }, attributes, "ns per attribute"},
    };
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Form &form : forms) {
        if (!QString::fromLatin1(form.name).contains(only))
            continue;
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
            const QByteArray label = QStringLiteral("%1, %2 (%3 KiB, %4)")
                                         .arg(QString::fromLatin1(form.name))
                                         .arg(count)
                                         .arg(document.size() / 1024)
                                         .arg(read ? QStringLiteral("read") : QStringLiteral("refused"))
                                         .toUtf8();
            bench::printMedian(label.constData(), perElement, form.unit);
        }
    }
    return 0;
}
