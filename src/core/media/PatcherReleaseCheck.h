#pragma once

#include "media/DownloadPolicy.h"
#include "process/ToolRunning.h"
#include "system/UpstreamPatcherRelease.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace corbelan {

struct PatcherDownloadOffer;

// Asks the code-hosting service's REST API for the patcher project's newest releases, so the
// program can tell when a release exists that the knowledge package has not reviewed. Reads only
// the official release list, without cache or cookies, within a short overall deadline (a server
// that trickles bytes cannot hold a check open), and keeps only rows
// that look like genuine releases. Synchronous: it blocks for the request, so never call it on
// the main thread. Stateless; every fetch makes its own libcurl handle.
class PatcherReleaseCheck final
{
public:
    using Result = std::variant<QList<UpstreamPatcherRelease>, ToolFailure>;

    static constexpr int kMaximumRows = 20;
    // An answer larger than this is not a release list and is not held in memory.
    static constexpr qint64 kMaximumAnswerBytes = qint64{4} * 1024 * 1024;
    static constexpr long kTimeoutSeconds = 20;

    explicit PatcherReleaseCheck(DownloadPolicy policy = DownloadPolicy::official(),
                                 std::chrono::milliseconds deadline = std::chrono::seconds(kTimeoutSeconds));

    // The offer's release-list address, when it is allowed for the offer and official.
    [[nodiscard]] Result fetch(const PatcherDownloadOffer &offer) const;
    // The release list at `api`, which must be the official address (a query is allowed).
    [[nodiscard]] Result fetch(const QString &api) const;

    [[nodiscard]] bool isOfficialAPI(const QString &url) const { return m_policy.isOfficialAPI(url); }

    // The releases of an answer: the first 20 rows at most, without drafts, tags outside
    // "^[0-9A-Za-z.-]{1,32}$" or pages outside the project's releases path. Nothing when the
    // answer is not a JSON array of objects.
    [[nodiscard]] std::optional<QList<UpstreamPatcherRelease>> parse(const QByteArray &answer) const;

    // The releases, in their order, whose version is not reviewed and that were published after
    // the newest reviewed release (a release without a date counts as published long ago).
    [[nodiscard]] static QList<UpstreamPatcherRelease> unreviewed(const QList<UpstreamPatcherRelease> &releases,
                                                                  const QStringList &reviewed,
                                                                  const std::optional<QDateTime> &reviewedNewest);

private:
    DownloadPolicy m_policy;
    std::chrono::milliseconds m_deadline; // the whole request: connection, answer and body
};

} // namespace corbelan
