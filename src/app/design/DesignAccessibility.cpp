#include "design/DesignAccessibility.h"

#include "design/InteractiveControl.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace corbelan {

namespace {

const char *const kDecorativeProperty = "corbelanDecorative";
const char *const kSummaryRoleProperty = "corbelanSummaryRole";

class ControlAccessible final : public QAccessibleWidget
{
public:
    explicit ControlAccessible(InteractiveControl *control)
        : QAccessibleWidget(control, control->accessibleRole())
    {
    }

    [[nodiscard]] InteractiveControl *control() const { return static_cast<InteractiveControl *>(widget()); }

    QAccessible::Role role() const override { return control()->accessibleRole(); }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return control()->accessibleValue();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        switch (control()->selectionRole()) {
        case InteractiveControl::SelectionRole::None:
            break;
        case InteractiveControl::SelectionRole::Selectable:
        case InteractiveControl::SelectionRole::Option:
            state.selectable = true;
            state.selected = control()->isSelected();
            break;
        case InteractiveControl::SelectionRole::Checkable:
            state.checkable = true;
            state.checked = control()->isSelected();
            break;
        }
        control()->describeAccessibleState(state);
        return state;
    }

    int childCount() const override
    {
        return control()->hidesChildrenFromAccessibility() ? 0 : QAccessibleWidget::childCount();
    }

    QAccessibleInterface *child(int index) const override
    {
        return control()->hidesChildrenFromAccessibility() ? nullptr : QAccessibleWidget::child(index);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (control()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            control()->activate();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

class DecorativeAccessible final : public QAccessibleWidget
{
public:
    explicit DecorativeAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }

    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

class SummaryAccessible final : public QAccessibleWidget
{
public:
    SummaryAccessible(QWidget *widget, QAccessible::Role summaryRole)
        : QAccessibleWidget(widget, summaryRole)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

QAccessibleInterface *designAccessibleFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (auto *control = qobject_cast<InteractiveControl *>(widget))
        return new ControlAccessible(control);
    if (widget->property(kDecorativeProperty).toBool())
        return new DecorativeAccessible(widget);
    const QVariant summaryRole = widget->property(kSummaryRoleProperty);
    if (summaryRole.isValid())
        return new SummaryAccessible(widget, QAccessible::Role(summaryRole.toInt()));
    return nullptr;
}

// An interface made before the widget was marked (setting a name or text already asks for one)
// describes it wrongly; dropping it lets the next query build the right one.
void replaceEarlierInterface(QWidget *widget)
{
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<DecorativeAccessible *>(existing) && !dynamic_cast<SummaryAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void installDesignAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&designAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

void markDecorative(QWidget *widget)
{
    installDesignAccessibility();
    widget->setProperty(kDecorativeProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
    replaceEarlierInterface(widget);
}

void markSummarised(QWidget *widget, QAccessible::Role role)
{
    installDesignAccessibility();
    widget->setProperty(kSummaryRoleProperty, int(role));
    replaceEarlierInterface(widget);
}

} // namespace corbelan
