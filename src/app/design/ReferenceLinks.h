#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corbelan {

// The sources behind a finding as a column of external links, in list order; each opens its
// address under ExternalLink's rule.
class ReferenceLinks final : public QWidget
{
    Q_OBJECT

public:
    // One evidence source: its id, the label shown and the address it opens.
    struct Source
    {
        QString id;
        QString label;
        QString url;

        bool operator==(const Source &) const = default;
    };

    explicit ReferenceLinks(const QList<Source> &sources, QWidget *parent = nullptr);
};

} // namespace corbelan
