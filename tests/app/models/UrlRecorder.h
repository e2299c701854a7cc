#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace corbelan::testing {

// Stands in for the desktop's handler of a URL scheme (QDesktopServices::setUrlHandler with
// the slot "open"): records what would have been opened.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

} // namespace corbelan::testing
