#pragma once

#include "foundation/USBEvidence.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// The step-by-step instructions for each installation route, decoded from the core resource
// bundle's installation-guide.json. The route is chosen by a route key; a key the document lacks
// falls back to the "unknown" route, which every document must hold.
class InstallationGuide final
{
public:
    struct Step
    {
        QString title;
        QString detail;

        bool operator==(const Step &) const = default;
    };

    struct Help
    {
        QString reference;
        QString url;
        QList<Step> steps;

        bool operator==(const Help &) const = default;
    };

    struct Route
    {
        QString title;
        QString next;
        QList<Step> steps;
        QString restart;
        QString missing;
        QString after;
        QString reference;
        QString url;
        std::optional<Help> help;

        bool operator==(const Route &) const = default;
    };

    // The bundle's document, read and decoded once on first use, safely from any thread. The
    // program has no text of its own to fall back on: a missing or malformed document is a
    // broken installation and stops the process with a fatal message.
    [[nodiscard]] static const InstallationGuide &shared();

    // Reads shared() from `path` instead of the bundle. Takes effect only before the first call
    // of shared(); for tests and hosts that keep the document elsewhere.
    static void setDocumentPath(const QString &path);

    // Decodes a document. Throws JsonDecodeError naming the key path when a required key is
    // missing or has the wrong type, the "unknown" route included.
    [[nodiscard]] static InstallationGuide fromJson(const QByteArray &bytes);
    // Reads and decodes the document at `path`; throws FileError or JsonDecodeError.
    [[nodiscard]] static InstallationGuide fromFile(const QString &path);

    // The route stored under `key`, else the "unknown" route.
    [[nodiscard]] const Route &route(const QString &key) const;

    // The route key for the plan's situation; the first matching rule wins. The architecture is
    // compared exactly ("arm64", "x86_64").
    [[nodiscard]] static QString routeKey(bool available, bool installed, bool needsOpenCore,
                                          const std::optional<QString> &architecture, bool directAppleUpgrade);

    // A note on the OpenCore files of the installer drive.
    [[nodiscard]] static QString openCoreNote(std::optional<USBEvidence> evidence);

    [[nodiscard]] const QString &safety() const { return m_safety; }
    [[nodiscard]] const QString &crossMacUpdate() const { return m_crossMacUpdate; }
    [[nodiscard]] const QString &crossMac() const { return m_crossMac; }
    [[nodiscard]] const QHash<QString, Route> &routes() const { return m_routes; }
    [[nodiscard]] const QString &css() const { return m_css; }

private:
    InstallationGuide() = default;

    QString m_safety;
    QString m_crossMacUpdate;
    QString m_crossMac;
    QHash<QString, Route> m_routes;
    QString m_css;
};

} // namespace corbelan
