#include "design/SymbolIcon.h"

#include "design/Appearance.h"
#include "design/DesignAccessibility.h"
#include "design/DesignResources.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>

namespace corbelan {

SymbolIcon::SymbolIcon(const QString &name, QWidget *parent, const SymbolIconStyle &style)
    : QWidget(parent)
    , m_name(name)
    , m_color(style.color)
    , m_frameWidth(style.frameWidth)
    , m_size(style.size)
{
    ensureDesignResources();
    markDecorative(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] {
        m_cache = {};
        update();
    });
}

QString SymbolIcon::resourcePath(const QString &name)
{
    static const QRegularExpression symbolName(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    if (!symbolName.match(name).hasMatch())
        return {};
    return QStringLiteral(":/design/symbols/%1.svg").arg(name);
}

bool SymbolIcon::hasSymbol() const
{
    const QString path = resourcePath(m_name);
    return !path.isEmpty() && QFile::exists(path);
}

void SymbolIcon::setColor(const DynamicColor &color)
{
    m_color = color;
    m_cache = {};
    update();
}

void SymbolIcon::setIconSize(int size)
{
    m_size = size;
    m_cache = {};
    updateGeometry();
    update();
}

QSize SymbolIcon::sizeHint() const
{
    return {std::max(m_frameWidth, m_size), m_size};
}

QImage SymbolIcon::tinted(qreal devicePixelRatio) const
{
    const bool dark = Appearance::shared().isDark();
    if (!m_cache.isNull() && m_cacheDark == dark && qFuzzyCompare(m_cache.devicePixelRatio(), devicePixelRatio))
        return m_cache;
    m_cache = {};
    if (!hasSymbol())
        return m_cache;
    QSvgRenderer renderer(resourcePath(m_name));
    if (!renderer.isValid())
        return m_cache;
    const int pixels = qRound(m_size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The symbols are drawn in one colour; only their coverage is kept.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), m_color.resolved(dark));
    }
    image.setDevicePixelRatio(devicePixelRatio);
    m_cache = image;
    m_cacheDark = dark;
    return m_cache;
}

void SymbolIcon::paintEvent(QPaintEvent *)
{
    const QImage image = tinted(devicePixelRatioF());
    if (image.isNull())
        return;
    QPainter painter(this);
    const QPointF origin((width() - m_size) / 2.0, (height() - m_size) / 2.0);
    painter.drawImage(origin, image);
}

} // namespace corbelan
