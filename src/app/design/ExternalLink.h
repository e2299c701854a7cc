#pragma once

#include <QString>

#include <functional>

class QUrl;

namespace corbelan {

// The only way the program opens a web page. An address opens only when it parses and its
// scheme is exactly "https" (case-sensitive: "HTTPS" and "http" are refused); anything else is
// dropped without a word. The browser's answer is not looked at.
namespace ExternalLink {

using Opener = std::function<void(const QUrl &)>;

void open(const QString &address);

// Replaces what hands an accepted address to the desktop (tests); an empty opener restores the
// desktop's default browser.
void setOpener(Opener opener);

} // namespace ExternalLink

} // namespace corbelan
