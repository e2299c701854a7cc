#pragma once

#include "app/models/ModelTesting.h"

#include <QWidget>

#include <ostream>

// Failure messages show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace corbelan::testing {

// Starts the harness's app model over the shipped knowledge package, reading `profile` as this
// Mac, and lets the first reading and assessment finish.
inline void startShipped(AppModelHarness &harness, const HardwareProfile &profile)
{
    harness.hardware->setProfile(profile);
    harness.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
    harness.start();
    harness.settle();
}

template <typename T = QWidget> T *named(const QWidget &root, const QString &name)
{
    return root.findChild<T *>(name);
}

} // namespace corbelan::testing
