#include "views/overview/MacOSArtwork.h"

#include "design/DesignAccessibility.h"
#include "design/Theme.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <functional>
#include <utility>

namespace corbelan {

namespace {

// The paintings are pictures, not interface colours: the same values in both appearances.
constexpr quint32 kDefaultSky = 0xD5DBE3;
constexpr qreal kCableWidth = 1.5;

class Canvas
{
public:
    explicit Canvas(const QSizeF &size)
        : m_w(size.width())
        , m_h(size.height())
    {
    }

    [[nodiscard]] QPointF at(qreal x, qreal y) const { return {x * m_w, y * m_h}; }

    [[nodiscard]] QPainterPath rect(qreal x, qreal y, qreal width, qreal height) const
    {
        QPainterPath path;
        path.addRect(QRectF(x * m_w, y * m_h, width * m_w, height * m_h));
        return path;
    }

    [[nodiscard]] QPainterPath sky() const { return rect(0, 0, 1, 1); }
    // The water or ground below `y`.
    [[nodiscard]] QPainterPath band(qreal y) const { return rect(0, y, 1, 1 - y); }

    // A gentle ridge: from the left edge at `level`, a curve through the pull of (cx, cy) to the
    // right edge at `level`, then down to the bottom.
    [[nodiscard]] QPainterPath hill(qreal level, qreal cx, qreal cy) const
    {
        QPainterPath path(at(0, level));
        path.quadTo(at(cx, cy), at(1, level));
        path.lineTo(at(1, 1));
        path.lineTo(at(0, 1));
        path.closeSubpath();
        return path;
    }

    [[nodiscard]] QPainterPath polygon(std::initializer_list<std::pair<qreal, qreal>> points) const
    {
        QPainterPath path;
        bool first = true;
        for (const auto &[x, y] : points) {
            if (first)
                path.moveTo(at(x, y));
            else
                path.lineTo(at(x, y));
            first = false;
        }
        path.closeSubpath();
        return path;
    }

    [[nodiscard]] qreal width() const { return m_w; }
    [[nodiscard]] qreal height() const { return m_h; }

private:
    qreal m_w;
    qreal m_h;
};

using Layers = QList<MacOSArtwork::Layer>;

MacOSArtwork::Layer layer(QPainterPath path, quint32 rgb)
{
    return {std::move(path), colorFromHex(rgb)};
}

Layers catalina(const Canvas &c)
{
    QPainterPath island(c.at(0.18, 0.66));
    island.quadTo(c.at(0.42, 0.12), c.at(0.82, 0.66));
    island.closeSubpath();
    return {layer(c.sky(), 0x34507F), layer(island, 0x3F3A63), layer(c.band(0.64), 0x1F6F8B)};
}

Layers bigSur(const Canvas &c)
{
    return {layer(c.sky(), 0xF2B880), layer(c.band(0.6), 0x2B6F9E),
            layer(c.polygon({{0.38, 1}, {0.52, 0.42}, {0.7, 0.3}, {1, 0.18}, {1, 1}}), 0x6B4F7A)};
}

Layers monterey(const Canvas &c)
{
    return {layer(c.sky(), 0xA493D6), layer(c.hill(0.5, 0.3, 0.2), 0x6E5BB0), layer(c.hill(0.72, 0.7, 0.45), 0x463C86)};
}

Layers ventura(const Canvas &c)
{
    // The sun stays round however wide the tile: its size follows the height alone.
    QPainterPath sun;
    sun.addEllipse(QRectF(0.56 * c.width(), 0.18 * c.height(), 0.38 * c.height(), 0.38 * c.height()));
    return {layer(c.sky(), 0xF6C177), layer(sun, 0xF28C38), layer(c.hill(0.62, 0.25, 0.3), 0xD9693B),
            layer(c.hill(0.8, 0.75, 0.55), 0xA8462E)};
}

Layers sonoma(const Canvas &c)
{
    QPainterPath posts;
    for (const qreal x : {0.1, 0.3, 0.5, 0.7, 0.9})
        posts.addPath(c.polygon({{x, 1}, {x + 0.05, 0.6}, {x + 0.08, 0.6}, {x + 0.06, 1}}));
    return {layer(c.sky(), 0xD3E5C3), layer(c.hill(0.52, 0.6, 0.22), 0x8DB077), layer(c.hill(0.66, 0.3, 0.5), 0x6C9257),
            layer(posts, 0x4A6B3B)};
}

Layers sequoia(const Canvas &c)
{
    QPainterPath trunks = c.rect(0.16, 0.3, 0.09, 0.7);
    trunks.addPath(c.rect(0.44, 0.3, 0.13, 0.7));
    trunks.addPath(c.rect(0.76, 0.3, 0.08, 0.7));
    QPainterPath canopy(c.at(0, 0));
    canopy.lineTo(c.at(1, 0));
    canopy.lineTo(c.at(1, 0.34));
    canopy.quadTo(c.at(0.5, 0.52), c.at(0, 0.38));
    canopy.closeSubpath();
    return {layer(c.sky(), 0xE9D6B4), layer(trunks, 0x8C3B2A), layer(canopy, 0x3F5E3A)};
}

Layers tahoe(const Canvas &c)
{
    QPainterPath snow = c.polygon({{0.3, 0.18}, {0.38, 0.3}, {0.22, 0.3}});
    snow.addPath(c.polygon({{0.72, 0.24}, {0.79, 0.34}, {0.65, 0.34}}));
    return {layer(c.sky(), 0xC3E2F3),
            layer(c.polygon({{0, 0.62}, {0.3, 0.18}, {0.52, 0.48}, {0.72, 0.24}, {1, 0.62}}), 0x5C7FA3),
            layer(snow, 0xFFFFFF), layer(c.band(0.62), 0x2F6E99)};
}

Layers goldenGate(const Canvas &c)
{
    QPainterPath bridge = c.rect(0.22, 0.12, 0.05, 0.62);
    bridge.addPath(c.rect(0.7, 0.12, 0.05, 0.62));
    bridge.addPath(c.rect(0, 0.56, 1, 0.06));
    QPainterPath cable(c.at(0, 0.4));
    cable.quadTo(c.at(0.15, 0.36), c.at(0.245, 0.14));
    cable.quadTo(c.at(0.485, 0.62), c.at(0.725, 0.14));
    cable.quadTo(c.at(0.85, 0.36), c.at(1, 0.4));
    QPainterPathStroker stroker;
    stroker.setWidth(kCableWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return {layer(c.sky(), 0xF4CDAE), layer(c.band(0.62), 0x2D5B7C), layer(bridge, 0xC8442B),
            layer(stroker.createStroke(cable), 0xC8442B)};
}

Layers neutral(const Canvas &c)
{
    return {layer(c.sky(), kDefaultSky), layer(c.hill(0.55, 0.5, 0.25), 0x9AA6B5),
            layer(c.hill(0.75, 0.7, 0.5), 0x6E7B8C)};
}

} // namespace

MacOSArtwork::MacOSArtwork(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    markDecorative(this);
}

QList<MacOSArtwork::Layer> MacOSArtwork::layers(const QString &name, const QSizeF &size)
{
    static const QList<std::pair<QString, std::function<Layers(const Canvas &)>>> paintings{
        {QStringLiteral("Catalina"), catalina}, {QStringLiteral("Big Sur"), bigSur},
        {QStringLiteral("Monterey"), monterey}, {QStringLiteral("Ventura"), ventura},
        {QStringLiteral("Sonoma"), sonoma},     {QStringLiteral("Sequoia"), sequoia},
        {QStringLiteral("Tahoe"), tahoe},       {QStringLiteral("Golden Gate"), goldenGate},
    };
    const Canvas canvas(size);
    for (const auto &[painting, draw] : paintings) {
        if (painting == name)
            return draw(canvas);
    }
    return neutral(canvas);
}

void MacOSArtwork::paint(QPainter &painter, const QRectF &rect, const QString &name)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(rect.topLeft());
    for (const Layer &shape : layers(name, rect.size()))
        painter.fillPath(shape.path, shape.color);
    painter.restore();
}

void MacOSArtwork::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_name);
}

} // namespace corbelan
