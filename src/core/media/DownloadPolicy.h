#pragma once

#include <QString>

#include <optional>

namespace corbelan {

struct PatcherDownloadOffer;

// The scheme, host and path of a URL as written. Nothing is case-folded or normalised, so a
// host written in capitals stays in capitals and the rules below can compare it exactly.
struct RawUrlParts
{
    QString scheme;
    QString host; // without user information and port; empty when the URL has none
    QString path; // still percent-encoded; without query and fragment

    bool operator==(const RawUrlParts &) const = default;
};

// Splits an absolute "scheme://authority/path" text. Nothing when the text is not of that form,
// holds white space, control characters or a backslash, or when libcurl's own URL parser reads
// another scheme or host out of it: the transfer must go where the rule looked.
[[nodiscard]] std::optional<RawUrlParts> rawUrlParts(const QString &text);

// The URL rules that gate every request the patcher side makes. `official()` is the code-hosting
// service the patcher project publishes on; tests build one for their own server on 127.0.0.1.
struct DownloadPolicy
{
    QString scheme;  // "https" for the real service
    QString webHost; // release pages and release downloads
    QString apiHost; // the REST API that lists releases

    [[nodiscard]] static DownloadPolicy official();

    // Whether the offer's own URL is a release download of the patcher project on the web host
    // that names the offer's file. Scheme and host are compared exactly as written.
    [[nodiscard]] bool isOfficialAsset(const PatcherDownloadOffer &offer) const;

    // Whether a request may go to `url`, the target of a redirect or the release-check address:
    // the scheme, and a host whose lower-case form is one of the offer's allowed hosts.
    [[nodiscard]] bool isAllowed(const std::optional<QString> &url, const PatcherDownloadOffer &offer) const;

    // Whether `url` is the patcher project's release list on the API host; query and port are
    // not examined, the path must match exactly.
    [[nodiscard]] bool isOfficialAPI(const QString &url) const;

    // Whether `url` is a page under the project's releases path on the web host. Release pages
    // that come from the network are shown and opened only when this holds.
    [[nodiscard]] bool isReleasePage(const QString &url) const;

    bool operator==(const DownloadPolicy &) const = default;
};

} // namespace corbelan
