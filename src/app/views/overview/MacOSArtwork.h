#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace corbelan {

// A small painted landscape for a macOS release, chosen by its exact name; a name without a
// painting of its own gets quiet grey hills. The painting is the same in light and dark
// appearance. Decorative.
class MacOSArtwork final : public QWidget
{
    Q_OBJECT

public:
    // One filled shape of the painting.
    struct Layer
    {
        QPainterPath path;
        QColor color;
    };

    explicit MacOSArtwork(const QString &name, QWidget *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }

    // The shapes for a painting of `size`, origin top-left, back to front; the first is the sky
    // filling the whole rectangle.
    [[nodiscard]] static QList<Layer> layers(const QString &name, const QSizeF &size);
    // Paints the layers into `rect`.
    static void paint(QPainter &painter, const QRectF &rect, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace corbelan
