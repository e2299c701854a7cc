#pragma once

#include "design/ThemedLabel.h"
#include "foundation/Tone.h"
#include "views/common/ControlAnswer.h"

#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace corbelan {

class DisclosureButton;
class NativeButton;
class ScrollJumpAnchor;
class StatusGlyph;

// One status line of the preparation, installer and download screens.
struct Fact
{
    Fact(QString line, bool quiet = false, std::optional<QString> identifier = std::nullopt,
         std::optional<Tone> colour = std::nullopt)
        : text(std::move(line))
        , secondary(quiet)
        , id(std::move(identifier))
        , tone(colour)
    {
    }

    QString text;
    bool secondary = false;
    std::optional<QString> id;
    std::optional<Tone> tone;

    bool operator==(const Fact &) const = default;
};

// The label of a fact; its object name is the fact's id, or empty.
[[nodiscard]] ThemedLabel *makeFactLabel(const Fact &fact, QWidget *parent = nullptr);
// The line ("<control>-answer") that says beside the control named `control`, drawn for
// `subject`, what it could not do; null when `answer` is another control's, was about another
// subject, or there is none.
[[nodiscard]] ThemedLabel *controlAnswerLine(const std::optional<ControlAnswer> &answer, const QString &control,
                                             const QString &subject, QWidget *parent);
// A column of fact labels.
[[nodiscard]] QWidget *makeFactColumn(const QList<Fact> &facts, QWidget *parent = nullptr);

// One confirmable preparation row: a status glyph, the title, the summary of a confirmed row
// with a "Details" disclosure, the facts and actions, and the confirmation button. The row
// keeps only its "Details" flag; the confirmation is read and written through `confirm`.
class PreflightRow final : public QWidget
{
    Q_OBJECT

public:
    struct Confirm
    {
        std::function<bool()> read;
        std::function<void(bool)> write;
    };
    struct Config
    {
        QString id;
        QString title;
        Tone tone = Tone::Neutral;
        std::optional<Confirm> confirm;
        std::optional<QString> confirmLabel;
        int highlight = 0;
        QStringList summary;
    };

    // Takes ownership of `facts` and `actions` (either may be null).
    PreflightRow(Config config, QWidget *facts, QWidget *actions, QWidget *parent = nullptr);

    [[nodiscard]] bool confirmed() const;
    [[nodiscard]] bool keepsFactsVisible() const;
    [[nodiscard]] bool isExpanded() const { return m_expanded; }

    // The confirmation button's title and what it speaks.
    [[nodiscard]] static QString confirmTitle(const QString &id, bool confirmed);
    [[nodiscard]] static QString confirmAccessibleLabel(const QString &id, bool confirmed, const QString &label);

    // Redraws from the confirmation's current value, keeping the "Details" flag.
    void refresh();

private:
    [[nodiscard]] QWidget *buildSummaryBlock();
    Config m_config;
    bool m_expanded = false;
    StatusGlyph *m_glyph = nullptr;
    QWidget *m_summaryBlock = nullptr;
    DisclosureButton *m_details = nullptr;
    QWidget *m_factsBlock = nullptr;
    NativeButton *m_confirmButton = nullptr;
    ScrollJumpAnchor *m_anchor = nullptr;
};

// The numbered circle of one step.
class StepBadge final : public QWidget
{
    Q_OBJECT

public:
    enum class State { Done, Current, Upcoming };

    StepBadge(int number, State state, QWidget *parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_number;
    State m_state;
};

// A progress bar of a value out of a total.
class DeterminateProgress final : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int kSteps = 1000;

    DeterminateProgress(double value, double total, QWidget *parent = nullptr);
    void setProgress(double value, double total);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    // Drawn from the theme like the indeterminate bar, so light and dark need no style sheet.
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corbelan
