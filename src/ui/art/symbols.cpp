#include "ui/art/symbols.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>

namespace tarnwick {

namespace {

const QString adwaita = QStringLiteral("Adwaita");

}  // namespace

QString freedesktopIconName(QStringView symbol) {
    for (const SymbolName& entry : symbolNames) {
        if (symbol == QLatin1StringView(entry.symbol.data(), qsizetype(entry.symbol.size()))) {
            return QString::fromLatin1(entry.freedesktop.data(), qsizetype(entry.freedesktop.size()));
        }
    }
    return {};
}

QPixmap symbolPixmap(QStringView symbol, const QColor& tint, int size, qreal devicePixelRatio) {
    const QString key = QStringLiteral("tarnwick-symbol:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    const QString name = freedesktopIconName(symbol);
    if (name.isEmpty()) return {};
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) return {};

    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull()) return {};
    // A theme may offer only smaller bitmaps; the views' layouts rely on the exact size.
    const QSize device = QSize(size, size) * devicePixelRatio;
    if (pixmap.size() != device) {
        QPixmap exact(device);
        exact.fill(Qt::transparent);
        QPainter painter(&exact);
        const QPixmap scaled = pixmap.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((device.width() - scaled.width()) / 2, (device.height() - scaled.height()) / 2,
                           scaled);
        painter.end();
        pixmap = exact;
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size, size)), tint);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(QStringView symbol, const QColor& tint, int size) {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = symbolPixmap(symbol, tint, size, ratio);
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

void installIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         {QDir::homePath() + QStringLiteral("/.local/share/icons"), QStringLiteral("/usr/local/share/icons"),
          QStringLiteral("/usr/share/icons")}) {
        if (!paths.contains(folder)) paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(adwaita);
    } else if (QIcon::themeName() != adwaita) {
        QIcon::setFallbackThemeName(adwaita);
    }
}

}  // namespace tarnwick
