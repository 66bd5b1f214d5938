#include "report/ReportStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>

namespace qurlex::report {

namespace {

// Windows' default colours of the system colour indexes templates use.
QColor system_color(int index, ColorUse use) {
    switch (index) {
    case 5: return QColor(255, 255, 255);   // window
    case 8: return QColor(0, 0, 0);         // window text
    case 4: return QColor(240, 240, 240);   // menu
    case 6: return QColor(100, 100, 100);   // window frame
    case 15: return QColor(240, 240, 240);  // button face
    case 22: return QColor(227, 227, 227);  // 3D light
    case 28: return QColor(215, 228, 242);  // gradient inactive caption
    default: return use == ColorUse::Fill ? QColor() : QColor(0, 0, 0);
    }
}

}  // namespace

QColor decode_color(qint64 raw, bool fmx, ColorUse use) {
    if (fmx) {
        const auto argb = static_cast<quint32>(raw & 0xFFFFFFFF);
        // A zero alpha means fully transparent, so it is treated like "none".
        if ((argb >> 24) == 0) return use == ColorUse::Text ? QColor(0, 0, 0) : QColor();
        return QColor::fromRgba(argb);
    }
    if (raw == color_none || raw == 0x20000000) {
        // Text cannot be "not drawn": such templates mean the default black.
        return use == ColorUse::Text ? QColor(0, 0, 0) : QColor();
    }
    // Negative values carry the system colour index in their low byte.
    if (raw < 0) return system_color(int(raw & 0xFF), use);
    const auto bgr = static_cast<quint32>(raw & 0xFFFFFF);
    // Red sits in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

qint64 encode_color(const QColor& color, bool fmx) {
    // For FMX, 0 has zero alpha, so it decodes back to "not drawn".
    if (!color.isValid()) return fmx ? 0 : color_none;
    // Signed ARGB: any colour whose alpha byte is 0x80 or more comes out negative.
    if (fmx) return static_cast<qint32>(color.rgba());
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

QString resolve_font_family(const QString& name) {
    static QMutex mutex;
    static QHash<QString, QString> cache;
    // The lock guards both the cache and the font database lookups that fill it.
    const QMutexLocker lock(&mutex);
    const auto it = cache.constFind(name);
    if (it != cache.cend()) return *it;
    static const QList<QPair<QStringList, QStringList>> stand_ins{
        {{"arial", "helvetica", "tahoma", "verdana", "ms sans serif", "segoe ui", "microsoft sans serif"},
         {"Liberation Sans", "Arimo", "DejaVu Sans"}},
        {{"arial narrow"}, {"Liberation Sans Narrow", "Liberation Sans"}},
        {{"times new roman", "times", "ms serif", "georgia"}, {"Liberation Serif", "Tinos", "DejaVu Serif"}},
        {{"courier new", "courier", "consolas", "lucida console"}, {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
        {{"calibri"}, {"Carlito", "Liberation Sans"}},
        {{"cambria"}, {"Caladea", "Liberation Serif"}},
    };
    QString family = name;
    if (!QFontDatabase::hasFamily(name)) {
        // A name that is missing and not in the table still gets Liberation Sans.
        family = QStringLiteral("Liberation Sans");
        for (const auto& [names, candidates] : stand_ins) {
            // Matching ignores case and outer blanks, while the cache keys on the name exactly as
            // given.
            if (!names.contains(name.trimmed().toLower())) continue;
            for (const auto& c : candidates)
                if (QFontDatabase::hasFamily(c)) {
                    family = c;
                    break;
                }
            break;
        }
    }
    cache.insert(name, family);
    return family;
}

QFont make_report_font(const FontSpec& spec, double device_dpi) {
    QFont font(resolve_font_family(spec.name));
    // The height is in pixels whatever its sign, and 0 means 13. At a device_dpi of 600, -16 gives
    // 16 × 72 / 600 = 1.92 pt.
    const double pixels = spec.height < 0 ? -spec.height : (spec.height > 0 ? spec.height : 13);
    font.setPointSizeF(pixels * 72.0 / device_dpi);
    font.setBold(spec.style & 1);
    font.setItalic(spec.style & 2);
    font.setUnderline(spec.style & 4);
    font.setStrikeOut(spec.style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QColor fill_color(const FillSpec& fill, bool fmx) {
    // bsClear means no fill, even when colours are set.
    if (fill.style.compare(QLatin1String("bsClear"), Qt::CaseInsensitive) == 0) return {};
    const QColor back = decode_color(fill.back_color, fmx, ColorUse::Fill);
    return back.isValid() ? back : decode_color(fill.legacy_color, fmx, ColorUse::Fill);
}

Qt::PenStyle frame_pen_style(const QString& frame_style) {
    static const QHash<QString, Qt::PenStyle> styles{
        {QStringLiteral("fsdash"), Qt::DashLine},        {QStringLiteral("fsdot"), Qt::DotLine},
        {QStringLiteral("fsdashdot"), Qt::DashDotLine},  {QStringLiteral("fsdashdotdot"), Qt::DashDotDotLine},
        {QStringLiteral("fsaltdot"), Qt::DotLine},       {QStringLiteral("fssquare"), Qt::DotLine},
    };
    // Unknown or solid styles, such as "fsSolid", fall back to a solid pen.
    return styles.value(frame_style.toLower(), Qt::SolidLine);
}

}  // namespace qurlex::report
