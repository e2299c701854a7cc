#pragma once

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <optional>

class QWidget;

namespace corbelan {

// Where a widget sits on its page: the outermost scroll area of its window whose content holds
// it, and the widget's top in that area's view.
struct PagePlace
{
    QPointer<QScrollArea> page;
    int top = 0;
};

// The place of `widget` now; none outside a scroll area.
[[nodiscard]] std::optional<PagePlace> pagePlace(const QWidget *widget);
// Scrolls the page of `place` so that `widget` sits at `place.top` again, as far as the page
// reaches: content that changed above it leaves it where the person saw it. Content placed in this
// pass is laid out first.
void keepInPlace(QWidget *widget, const PagePlace &place);
// Scrolls every scroll area around `widget` as little as shows it whole; a widget taller than a
// view starts at its top, where its heading is. Content placed in this pass is laid out first.
void bringIntoView(QWidget *widget);

// Brings a widget into the visible part of every scroll area around it each time the caller
// raises a request number. Requests of 0 or less, and a repeat of the last request, do nothing.
// The scrolling waits for the current pass of the event loop to finish, and is skipped when the
// widget has no window by then.
//
// A page that builds its content afresh hands the new anchor the request it handed the old one;
// the outermost scroll area remembers the last request served, so that redraw does not scroll
// the page back to a jump the person has since scrolled away from.
class ScrollJumpAnchor final : public QObject
{
    Q_OBJECT

public:
    explicit ScrollJumpAnchor(QWidget *target);

    void setRequest(int request);
    // The last positive request handed over; 0 before any.
    [[nodiscard]] int request() const { return m_lastRequest; }
    [[nodiscard]] QWidget *target() const { return m_target; }

private:
    void jump();

    QPointer<QWidget> m_target;
    int m_lastRequest = 0;
};

// Scrolls the scroll area around a widget back to its top each time a context text changes, so
// that content a screen switches to starts at the top. The first context never scrolls.
class ScrollResetAnchor final : public QObject
{
    Q_OBJECT

public:
    ScrollResetAnchor(QWidget *target, const QString &context);

    void setContext(const QString &context);

private:
    void reset();

    QPointer<QWidget> m_target;
    QString m_lastContext;
};

} // namespace corbelan
