#include "views/common/ScreenBinding.h"
#include "views/common/KeptWidgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace corbelan;

namespace {

void turnEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A model whose one family is its object name; setObjectName emits objectNameChanged.
struct BoundScreen
{
    QObject model;
    QWidget screen;
    ScreenBinding *binding = new ScreenBinding(&screen);
    QStringList drawn;

    BoundScreen()
    {
        binding->follow(model, &QObject::objectNameChanged);
        binding->draw<QString>([this] { return model.objectName(); },
                               [this](const QString &name) { drawn.append(name); });
        binding->redraw();
    }
};

TEST(ScreenBindingTest, ChangesOfOneTurnMakeOneRedrawAndEqualSnapshotsNone)
{
    BoundScreen bound;
    ASSERT_EQ(bound.drawn, QStringList{QString()});

    bound.model.setObjectName(QStringLiteral("a"));
    bound.model.setObjectName(QStringLiteral("b"));
    bound.model.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(bound.drawn.size(), 1) << "a redraw waits for the event loop";
    turnEventLoop();
    EXPECT_EQ(bound.drawn, (QStringList{QString(), QStringLiteral("c")}));

    // Back and forth within one turn: the snapshot equals the last one drawn.
    bound.model.setObjectName(QStringLiteral("d"));
    bound.model.setObjectName(QStringLiteral("c"));
    turnEventLoop();
    EXPECT_EQ(bound.drawn.size(), 2);
    EXPECT_EQ(bound.binding->drawCount(), 2);

    bound.binding->redrawAlways();
    EXPECT_EQ(bound.drawn.size(), 3) << "a forced redraw draws an equal snapshot";
}

TEST(ScreenBindingTest, NothingIsDrawnAfterTheScreenIsGone)
{
    auto bound = std::make_unique<BoundScreen>();
    int draws = 0;
    bound->binding->draw<QString>([&bound] { return bound->model.objectName(); },
                                  [&draws](const QString &) { ++draws; });
    bound->model.setObjectName(QStringLiteral("changed"));
    bound.reset();
    turnEventLoop();
    EXPECT_EQ(draws, 0);
}

TEST(ScreenBindingTest, AChangeDuringADrawIsDrawnOnTheNextTurn)
{
    BoundScreen bound;
    bound.binding->draw<QString>([&bound] { return bound.model.objectName(); },
                                 [&bound](const QString &name) {
                                     bound.drawn.append(name);
                                     if (name == QStringLiteral("first"))
                                         bound.model.setObjectName(QStringLiteral("second"));
                                 });
    bound.model.setObjectName(QStringLiteral("first"));
    turnEventLoop();
    turnEventLoop();
    EXPECT_EQ(bound.drawn.mid(1), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

// A screen that builds its content anew on every redraw, keeping its text field by key.
struct RebuildingScreen
{
    QWidget screen;
    KeptWidgets kept{&screen};
    QWidget *content = nullptr;
    QVBoxLayout *layout = new QVBoxLayout(&screen);

    void rebuild(bool withField)
    {
        kept.beginRedraw();
        auto *next = new QWidget;
        auto *column = new QVBoxLayout(next);
        auto *button = new QPushButton(QStringLiteral("Go"), next);
        button->setObjectName(QStringLiteral("go"));
        column->addWidget(button);
        if (withField)
            column->addWidget(kept.get<QLineEdit>(QStringLiteral("field"), next, [](QWidget *parent) {
                auto *field = new QLineEdit(parent);
                field->setObjectName(QStringLiteral("field"));
                return field;
            }));
        if (content) {
            content->hide();
            content->deleteLater();
        }
        layout->addWidget(next);
        content = next;
        kept.endRedraw();
    }
};

TEST(KeptWidgetsTest, ARedrawKeepsTheWidgetItsTextAndTheFocus)
{
    RebuildingScreen screen;
    screen.rebuild(true);
    screen.screen.show();
    QApplication::setActiveWindow(&screen.screen);
    auto *field = screen.content->findChild<QLineEdit *>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("half-typ"));
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    screen.rebuild(true);
    turnEventLoop();
    QPointer<QLineEdit> again = screen.content->findChild<QLineEdit *>(QStringLiteral("field"));
    EXPECT_EQ(again.data(), field);
    EXPECT_EQ(field->text(), QStringLiteral("half-typ"));
    EXPECT_EQ(QApplication::focusWidget(), field);

    // Focus on a rebuilt control moves to its successor of the same name.
    auto *button = screen.content->findChild<QPushButton *>(QStringLiteral("go"));
    button->setFocus();
    screen.rebuild(true);
    turnEventLoop();
    auto *nextButton = screen.content->findChild<QPushButton *>(QStringLiteral("go"));
    EXPECT_NE(nextButton, button);
    EXPECT_EQ(QApplication::focusWidget(), nextButton);

    // A redraw that no longer places the kept widget lets it go.
    screen.rebuild(false);
    turnEventLoop();
    EXPECT_TRUE(again.isNull());
}

// A screen whose redraw builds its content anew from a list of control names, in order; a name
// "screen:" + key places the kept screen of that key, which redraws inside this redraw.
struct NestingScreen
{
    QWidget screen;
    KeptWidgets kept{&screen};
    QWidget *content = nullptr;
    QVBoxLayout *layout = new QVBoxLayout(&screen);
    QStringList names;
    std::map<QString, NestingScreen *> inner;

    void rebuild()
    {
        kept.beginRedraw();
        auto *next = new QWidget;
        auto *column = new QVBoxLayout(next);
        for (const QString &name : std::as_const(names)) {
            if (name.startsWith(QStringLiteral("screen:"))) {
                NestingScreen *nested = inner.at(name.mid(7));
                column->addWidget(kept.get<QWidget>(name, next, [nested](QWidget *) { return &nested->screen; }));
                nested->rebuild();
                continue;
            }
            auto *button = new QPushButton(name, next);
            button->setObjectName(name);
            button->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(button);
        }
        if (content) {
            content->hide();
            content->deleteLater();
        }
        layout->addWidget(next);
        content = next;
        kept.endRedraw();
    }

    [[nodiscard]] QWidget *control(const QString &name) const { return content->findChild<QWidget *>(name); }
};

QString focusedName(QWidget *window)
{
    QWidget *focused = window->focusWidget();
    return focused ? focused->objectName() : QStringLiteral("nothing");
}

// Two windows redraw in one turn, one of them a panel inside a pane: each window's focused control
// is given back to its new control of the same name.
TEST(KeptWidgetsTest, TwoWindowsAndANestedRedrawInOneTurnEachKeepTheirFocus)
{
    // The panel goes before the pane that holds it.
    NestingScreen pane;
    auto panel = std::make_unique<NestingScreen>();
    panel->names = {QStringLiteral("panel-top"), QStringLiteral("panel-go")};
    pane.inner.emplace(QStringLiteral("panel"), panel.get());
    pane.names = {QStringLiteral("pane-top"), QStringLiteral("screen:panel"), QStringLiteral("pane-bottom")};
    NestingScreen other;
    other.names = {QStringLiteral("other-a"), QStringLiteral("other-go")};
    pane.rebuild();
    other.rebuild();
    pane.screen.show();
    other.screen.show();
    turnEventLoop();
    pane.screen.window()->activateWindow();
    QApplication::setActiveWindow(&pane.screen);
    panel->control(QStringLiteral("panel-go"))->setFocus();
    other.control(QStringLiteral("other-go"))->setFocus();
    ASSERT_EQ(focusedName(&pane.screen), QStringLiteral("panel-go"));
    ASSERT_EQ(focusedName(&other.screen), QStringLiteral("other-go"));

    for (int round = 0; round < 2; ++round) {
        const QPointer<QWidget> oldPanelGo = panel->control(QStringLiteral("panel-go"));
        const QPointer<QWidget> oldOtherGo = other.control(QStringLiteral("other-go"));
        // One turn: the pane (and the panel inside it), the other window, then the panel alone.
        pane.rebuild();
        other.rebuild();
        panel->rebuild();
        turnEventLoop();
        turnEventLoop();
        EXPECT_TRUE(oldPanelGo.isNull()) << "round " << round;
        EXPECT_TRUE(oldOtherGo.isNull()) << "round " << round;
        EXPECT_EQ(pane.screen.focusWidget(), panel->control(QStringLiteral("panel-go")))
            << "round " << round << ": the pane's window has the focus on " << focusedName(&pane.screen).toStdString();
        EXPECT_EQ(other.screen.focusWidget(), other.control(QStringLiteral("other-go")))
            << "round " << round << ": the other window has the focus on " << focusedName(&other.screen).toStdString();
    }
}

// A focused control that goes is replaced inside the innermost screen that held it: by the control
// that stands in for it, else by the nearest control of that screen, never by a closer one outside.
TEST(KeptWidgetsTest, AControlThatGoesIsReplacedInsideItsOwnScreen)
{
    NestingScreen pane;
    auto panel = std::make_unique<NestingScreen>();
    panel->names = {QStringLiteral("panel-far"), QStringLiteral("panel-go")};
    pane.inner.emplace(QStringLiteral("panel"), panel.get());
    pane.names = {QStringLiteral("screen:panel"), QStringLiteral("pane-right-below")};
    pane.rebuild();
    pane.screen.show();
    QApplication::setActiveWindow(&pane.screen);
    turnEventLoop();
    panel->control(QStringLiteral("panel-go"))->setFocus();

    // "panel-go" goes; the pane's own control sits nearer to where it was.
    panel->names = {QStringLiteral("panel-far")};
    pane.rebuild();
    turnEventLoop();
    turnEventLoop();
    EXPECT_EQ(focusedName(&pane.screen), QStringLiteral("panel-far"));

    // A control that takes the place of "panel-far" has its focus, wherever it sits.
    panel->names = {QStringLiteral("panel-first"), QStringLiteral("panel-cancel")};
    pane.rebuild();
    for (QWidget *cancel : panel->screen.findChildren<QWidget *>(QStringLiteral("panel-cancel")))
        KeptWidgets::standInFor(cancel, {QStringLiteral("panel-f*")});
    turnEventLoop();
    turnEventLoop();
    EXPECT_EQ(focusedName(&pane.screen), QStringLiteral("panel-cancel"));

    // A redraw that leaves the panel without controls holds the focus in the screen, and the first
    // redraw with controls again hands it to the one nearest to where the focus was.
    panel->names = {};
    panel->rebuild();
    turnEventLoop();
    turnEventLoop();
    panel->names = {QStringLiteral("panel-a"), QStringLiteral("panel-b"), QStringLiteral("panel-c"),
                    QStringLiteral("panel-d")};
    panel->rebuild();
    turnEventLoop();
    turnEventLoop();
    EXPECT_EQ(focusedName(&pane.screen), QStringLiteral("panel-b"));
}

// The control that takes the focused control's place below the view is brought into view, the
// page moving no further than shows it.
TEST(KeptWidgetsTest, AStandInBelowTheViewIsBroughtIntoView)
{
    struct ScrolledScreen
    {
        NestingScreen pane;
        QScrollArea area;
        ~ScrolledScreen() { area.takeWidget(); }
    } scrolled;
    NestingScreen &pane = scrolled.pane;
    const auto buttons = [](const QString &prefix, int count) {
        QStringList names;
        for (int index = 0; index < count; ++index)
            names.append(prefix + QString::number(index));
        return names;
    };
    pane.names = buttons(QStringLiteral("above-"), 10) << QStringLiteral("go");
    pane.rebuild();
    scrolled.area.setWidgetResizable(true);
    scrolled.area.setWidget(&pane.screen);
    scrolled.area.resize(300, 200);
    scrolled.area.show();
    QApplication::setActiveWindow(&scrolled.area);
    turnEventLoop();
    QWidget *go = pane.control(QStringLiteral("go"));
    go->setFocus();
    scrolled.area.ensureWidgetVisible(go, 0, 0);
    const int before = scrolled.area.verticalScrollBar()->value();
    ASSERT_GT(before, 0);

    pane.names = buttons(QStringLiteral("above-"), 10) + buttons(QStringLiteral("between-"), 6)
                 << QStringLiteral("cancel");
    pane.rebuild();
    KeptWidgets::standInFor(pane.control(QStringLiteral("cancel")), {QStringLiteral("go")});
    turnEventLoop();
    turnEventLoop();
    QWidget *cancel = pane.control(QStringLiteral("cancel"));
    ASSERT_EQ(focusedName(&scrolled.area), QStringLiteral("cancel"));
    const QRect shown(cancel->mapTo(scrolled.area.viewport(), QPoint(0, 0)), cancel->size());
    EXPECT_TRUE(scrolled.area.viewport()->rect().contains(shown))
        << "cancel at " << shown.top() << "–" << shown.bottom() << " of a view " << scrolled.area.viewport()->height();
    EXPECT_EQ(shown.bottom(), scrolled.area.viewport()->rect().bottom()) << "the page moved further than shows it";
    EXPECT_GT(scrolled.area.verticalScrollBar()->value(), before);
}

} // namespace
