#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class ThemedLabel;

// The placeholder for a measurement this Mac cannot give: a title and a wrapping message, read
// as one element. Without an identifier its identifier is empty.
class UnavailableReading final : public QWidget
{
    Q_OBJECT

public:
    UnavailableReading(const QString &title, const QString &message,
                       const std::optional<QString> &identifier = std::nullopt, QWidget *parent = nullptr,
                       const UnavailableReadingStyle &style = UnavailableReadingStyle::standard());

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;

private:
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_message = nullptr;
};

} // namespace corbelan
