#include "views/common/ScreenBinding.h"
#include "views/common/KeptWidgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

} // namespace
