#pragma once

#include <QLayout>
#include <QList>

namespace corbelan {

// A layout whose items are placed by one function, arrange(), that also measures: the height for
// a width is the height arrange() would use. The items are kept in the order they were added.
class ArrangedLayout : public QLayout
{
public:
    ~ArrangedLayout() override;
    ArrangedLayout(const ArrangedLayout &) = delete;
    ArrangedLayout &operator=(const ArrangedLayout &) = delete;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    [[nodiscard]] QLayoutItem *takeAt(int index) override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

protected:
    explicit ArrangedLayout(QWidget *parent);

    // Places the items in `rect`, or only measures unless `apply`; the height used, margins
    // included.
    virtual int arrange(const QRect &rect, bool apply) const = 0;
    [[nodiscard]] const QList<QLayoutItem *> &items() const { return m_items; }

private:
    QList<QLayoutItem *> m_items;
};

} // namespace corbelan
