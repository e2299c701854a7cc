#pragma once

#include "design/Styles.h"

#include <QImage>
#include <QWidget>

namespace corbelan {

// A named symbol from the program's own icon set, tinted with one colour. The caller picks the
// size and colour through the style or the setters. A name the set does not have draws
// nothing but keeps its frame. Decorative.
class SymbolIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit SymbolIcon(const QString &name, QWidget *parent = nullptr,
                        const SymbolIconStyle &style = SymbolIconStyle::standard());

    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] bool hasSymbol() const;
    void setColor(const DynamicColor &color);
    void setIconSize(int size);

    [[nodiscard]] QSize sizeHint() const override;

    // The resource a symbol name is read from; empty for a name that cannot be one.
    [[nodiscard]] static QString resourcePath(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QImage tinted(qreal devicePixelRatio) const;

    QString m_name;
    DynamicColor m_color;
    int m_frameWidth;
    int m_size;
    mutable QImage m_cache;
    mutable bool m_cacheDark = false;
};

} // namespace corbelan
