// Verifies a kit folder through the verification cache twice, the second time a hit. Between
// the two it tries to open "<kit>/.cache-hit-begins" (which does not exist), so a system-call
// trace shows where the hit starts. Prints the two outcomes. The cache test runs it under strace.
#include "kit/RecoveryKitVerificationCache.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace corbelan;

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString kit = QString::fromLocal8Bit(argv[1]);
    RecoveryKitVerificationCache cache([](const QString &) { return std::optional<QString>(); });
    const std::optional<OfflineKitIntegrity> miss = cache.verifyIfNeeded(kit);
    const int marker = ::open(QFile::encodeName(kit + QStringLiteral("/.cache-hit-begins")).constData(), O_RDONLY);
    if (marker >= 0)
        ::close(marker);
    const std::optional<OfflineKitIntegrity> hit = cache.verifyIfNeeded(kit);
    const auto text = [](const std::optional<OfflineKitIntegrity> &result) {
        return result ? offlineKitIntegrityOutcomeTable().toRaw(result->outcome).toStdString() : std::string("none");
    };
    std::printf("%s %s\n", text(miss).c_str(), text(hit).c_str());
    return 0;
}
