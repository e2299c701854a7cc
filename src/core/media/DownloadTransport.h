#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corbelan {

// Why a transfer ended without a staged file.
struct TransferError
{
    enum class Domain {
        // A failure of the network transfer; `code` uses the URL-loading codes below.
        Network,
        // An answer that is not a package (an HTTP status, a body larger than allowed);
        // `message` is the sentence to show.
        Transfer,
        // The staging folder or file could not be made or written; `message` says which.
        File,
    };

    static constexpr int kCancelled = -999;
    static constexpr int kUnknown = -1;
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kCannotConnectToHost = -1004;
    static constexpr int kNetworkConnectionLost = -1005;
    static constexpr int kDNSLookupFailed = -1006;
    static constexpr int kTooManyRedirects = -1007;
    static constexpr int kBadServerResponse = -1011;
    static constexpr int kSecureConnectionFailed = -1200;

    Domain domain = Domain::Network;
    int code = kUnknown;
    QString message; // for Network, the library's own description of the failure

    [[nodiscard]] bool isCancellation() const { return domain == Domain::Network && code == kCancelled; }
    [[nodiscard]] static TransferError cancelled();

    bool operator==(const TransferError &) const = default;
};

// A complete download in the staging folder. It belongs to whoever receives it.
struct StagedDownload
{
    QString path;
    // The SHA-256 of exactly the bytes the transport wrote, computed while they streamed by.
    std::optional<QString> sha256;

    bool operator==(const StagedDownload &) const = default;
};

using TransferResult = std::variant<StagedDownload, TransferError>;

// Stops one transfer; the transport then completes with a cancellation or not at all.
class DownloadHandle
{
public:
    virtual ~DownloadHandle() = default;
    virtual void cancel() = 0;
};

// Fetches a URL into a private staging folder. The transport knows no offers: it asks
// `allowRedirect` before following any redirect, treats only 2xx answers as a package, stops a
// body that grows past `maximumBytes`, and never writes outside the staging folder.
// `progress` and `completion` are called on a thread of the transport's own; `completion` at
// most once per start.
class DownloadTransport
{
public:
    using RedirectRule = std::function<bool(const QString &url)>;
    using Progress = std::function<void(qint64 received, std::optional<qint64> expected)>;
    using Completion = std::function<void(TransferResult result)>;

    virtual ~DownloadTransport() = default;

    [[nodiscard]] virtual std::shared_ptr<DownloadHandle> start(const QString &url, RedirectRule allowRedirect,
                                                                std::optional<qint64> maximumBytes, Progress progress,
                                                                Completion completion) = 0;
};

} // namespace corbelan
