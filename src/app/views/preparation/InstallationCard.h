#pragma once

#include <QString>
#include <QWidget>

namespace corbelan {

// The frame of one numbered step of the installation area: a symbol with the step number on
// it, the heading "<number>. <title>", a one-line status, then the caller's content. It adds no
// text, tone or action of its own. The card's object name is its identifier.
class InstallationCard final : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `content` (may be null).
    InstallationCard(int number, const QString &symbol, const QString &title, const QString &status,
                     const QString &identifier, QWidget *content, QWidget *parent = nullptr);

    [[nodiscard]] static QString heading(int number, const QString &title);
};

} // namespace corbelan
