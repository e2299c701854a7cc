#pragma once

#include "platform/SMCTransport.h"

#include <QString>

namespace corbelan {

// Intel Macs running Linux expose their controller through the applesmc driver's hwmon files.
// Without root those files are all there is, so the connection answers the key protocol from them:
// each temperature is the key its label names (temp<n>_label, temp<n>_input), each fan n gives
// F<n-1>Ac, Mn, Mx and Tg (fan<n>_input, _min, _max, _output), "FNum" counts the fans and "#KEY"
// the keys; values travel as "flt " (fan count "ui8 ", key count "ui32"). Other computers have no
// controller.
class LinuxSMCController final : public SMCController
{
public:
    explicit LinuxSMCController(QString sysRoot = QStringLiteral("/sys"));

    // An applesmc driver is loaded.
    [[nodiscard]] bool isPresent() const override;
    [[nodiscard]] std::unique_ptr<SMCTransport> open() const override;

private:
    QString m_sysRoot;
};

} // namespace corbelan
