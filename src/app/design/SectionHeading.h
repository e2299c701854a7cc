#pragma once

#include "design/Styles.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class ThemedLabel;

// A section's title, marked as a heading for assistive technology, with an optional line of
// explanation below it.
class SectionHeading final : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeading(const QString &title, const std::optional<QString> &detail = std::nullopt,
                            QWidget *parent = nullptr,
                            const SectionHeadingStyle &style = SectionHeadingStyle::standard());

    [[nodiscard]] ThemedLabel *titleLabel() const { return m_title; }
    [[nodiscard]] ThemedLabel *detailLabel() const { return m_detail; }

private:
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_detail = nullptr;
};

} // namespace corbelan
