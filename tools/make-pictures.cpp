// make-pictures <folder>: draws the sample tool pictures of a new data folder as PNG files.
//
// The set-up sheets of the sample formats show a picture per tool, named in the NC program by a
// "(PIC name)" comment. The pictures are simple outline drawings made here with QPainter, so the
// repository holds no binary images. Each picture is a square side view (mills, drills, taps) or
// top view (lathe tools) on a white ground. Existing files are overwritten: the folder is a build
// output, and the data-folder script copies from it without overwriting the user's files.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

constexpr int kSize = 400;  // pixels, square

const QColor kOutline(40, 40, 40);
const QColor kSteelLight(235, 237, 240);
const QColor kSteelDark(150, 155, 162);
const QColor kCarbideLight(200, 204, 210);
const QColor kCarbideDark(110, 115, 125);
const QColor kCoatingLight(246, 214, 120);  // TiN-coloured insert
const QColor kCoatingDark(190, 140, 40);

// A horizontal steel gradient across a round body gives it a cylindrical look.
QBrush cylinder_brush(const QRectF& body, const QColor& light, const QColor& dark) {
    QLinearGradient g(body.left(), 0, body.right(), 0);
    g.setColorAt(0.0, dark);
    g.setColorAt(0.35, light);
    g.setColorAt(1.0, dark);
    return QBrush(g);
}

QPen outline_pen(double width = 3) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void draw_body(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    p.setPen(outline_pen());
    p.setBrush(brush);
    p.drawPath(path);
}

// Round shank from `top` to `bottom`, centred, with a small chamfer at the top end.
void draw_shank(QPainter& p, double width, double top, double bottom) {
    const double x = (kSize - width) / 2;
    QPainterPath path;
    path.moveTo(x + 6, top);
    path.lineTo(x + width - 6, top);
    path.lineTo(x + width, top + 6);
    path.lineTo(x + width, bottom);
    path.lineTo(x, bottom);
    path.lineTo(x, top + 6);
    path.closeSubpath();
    draw_body(p, path, cylinder_brush(QRectF(x, top, width, bottom - top), kSteelLight, kSteelDark));
}

// Helix lines across a fluted body: slanted strokes clipped to the body's outline.
void draw_flutes(QPainter& p, const QPainterPath& body, double pitch, double slant) {
    const QRectF r = body.boundingRect();
    p.save();
    p.setClipPath(body);
    p.setPen(QPen(kOutline, 2));
    for (double y = r.top() - r.width(); y < r.bottom() + r.width(); y += pitch)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y + slant));
    p.restore();
}

// A fluted cutting part below a shank, with the given bottom outline (from the right edge at
// `bottom_y` back to the left edge), drawn in carbide grey with helix lines.
void draw_cutting_part(QPainter& p, double width, double top, const QPainterPath& tip,
                       double pitch) {
    const double x = (kSize - width) / 2;
    QPainterPath body;
    body.moveTo(x, top);
    body.lineTo(x + width, top);
    body.connectPath(tip);
    body.closeSubpath();
    draw_body(p, body, cylinder_brush(body.boundingRect(), kCarbideLight, kCarbideDark));
    draw_flutes(p, body, pitch, width * 0.55);
    p.setPen(outline_pen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

// Bottom of a flat end mill: straight across.
QPainterPath flat_tip(double width, double bottom) {
    const double x = (kSize - width) / 2;
    QPainterPath tip;
    tip.moveTo(x + width, bottom - 4);
    tip.lineTo(x + width - 4, bottom);
    tip.lineTo(x + 4, bottom);
    tip.lineTo(x, bottom - 4);
    return tip;
}

// Bottom of a ball end mill: a half circle.
QPainterPath ball_tip(double width, double bottom) {
    const double x = (kSize - width) / 2;
    QPainterPath tip;
    tip.moveTo(x + width, bottom - width / 2);
    tip.arcTo(QRectF(x, bottom - width, width, width), 0, -180);
    return tip;
}

// Bottom of a drill or a countersink: a point with the given included angle in degrees.
QPainterPath point_tip(double width, double shoulder, double angle) {
    const double x = (kSize - width) / 2;
    const double depth = (width / 2) / std::tan(angle / 2 * M_PI / 180);
    QPainterPath tip;
    tip.moveTo(x + width, shoulder);
    tip.lineTo(kSize / 2.0, shoulder + depth);
    tip.lineTo(x, shoulder);
    return tip;
}

void draw_flat_endmill(QPainter& p) {
    draw_shank(p, 110, 20, 190);
    draw_cutting_part(p, 110, 190, flat_tip(110, 370), 46);
}

void draw_ball_endmill(QPainter& p) {
    draw_shank(p, 110, 20, 190);
    draw_cutting_part(p, 110, 190, ball_tip(110, 375), 46);
}

void draw_drill(QPainter& p) {
    draw_shank(p, 80, 20, 150);
    draw_cutting_part(p, 80, 150, point_tip(80, 350, 118), 40);
}

void draw_spot_drill(QPainter& p) {
    draw_shank(p, 120, 20, 220);
    draw_cutting_part(p, 120, 220, point_tip(120, 300, 90), 44);
}

void draw_chamfer_mill(QPainter& p) {
    draw_shank(p, 90, 20, 210);
    // The cone is wider than the shank: a collar carries it.
    const double width = 170;
    const double x = (kSize - width) / 2;
    QPainterPath cone;
    cone.moveTo(x, 230);
    cone.lineTo(x + width, 230);
    cone.lineTo(x + width, 250);
    cone.lineTo(kSize / 2.0 + 8, 250 + (width / 2 - 8));
    cone.lineTo(kSize / 2.0 - 8, 250 + (width / 2 - 8));
    cone.lineTo(x, 250);
    cone.closeSubpath();
    draw_body(p, cone, cylinder_brush(cone.boundingRect(), kCarbideLight, kCarbideDark));
    draw_flutes(p, cone, 40, 60);
    QPainterPath collar;
    collar.addRect(QRectF((kSize - 90) / 2.0, 205, 90, 25));
    draw_body(p, collar, cylinder_brush(collar.boundingRect(), kSteelLight, kSteelDark));
}

void draw_tap(QPainter& p) {
    // Square drive at the top, then the shank, then the thread with a chamfered lead.
    QPainterPath drive;
    drive.addRect(QRectF(kSize / 2.0 - 30, 15, 60, 40));
    draw_body(p, drive, cylinder_brush(drive.boundingRect(), kSteelLight, kSteelDark));
    draw_shank(p, 80, 55, 200);
    const double width = 100, x = (kSize - width) / 2, pitch = 16;
    QPainterPath thread;
    thread.moveTo(x + 6, 200);
    thread.lineTo(x + width - 6, 200);
    double y = 200;
    for (; y < 330; y += pitch) {  // right flank: saw-tooth profile
        thread.lineTo(x + width, y + pitch / 2);
        thread.lineTo(x + width - 8, y + pitch);
    }
    thread.lineTo(x + width - 22, 362);
    thread.lineTo(x + 22, 362);
    for (y = 330; y > 200; y -= pitch) {
        thread.lineTo(x + 8, y);
        thread.lineTo(x, y - pitch / 2);
    }
    thread.closeSubpath();
    draw_body(p, thread, cylinder_brush(thread.boundingRect(), kSteelLight, kSteelDark));
    draw_flutes(p, thread, 60, 0);
}

void draw_face_mill(QPainter& p) {
    draw_shank(p, 90, 20, 170);
    const double width = 320, x = (kSize - width) / 2;
    QPainterPath body;
    body.addRoundedRect(QRectF(x, 170, width, 120), 10, 10);
    draw_body(p, body, cylinder_brush(body.boundingRect(), kSteelLight, kSteelDark));
    // Inserts seated in pockets along the bottom edge.
    for (int i = 0; i < 5; ++i) {
        const double ix = x + 8 + i * (width - 56) / 4;
        QPainterPath insert;
        insert.addRect(QRectF(ix, 262, 40, 40));
        draw_body(p, insert, QBrush(kCoatingLight));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(ix + 20, 282), 6, 6);
    }
}

// Lathe tools, seen from above: a square shank coming from the right, an insert at its tip.
void draw_lathe_shank(QPainter& p, double tip_x) {
    QPainterPath shank;
    shank.moveTo(kSize - 10, 150);
    shank.lineTo(tip_x + 60, 150);
    shank.lineTo(tip_x + 20, 190);
    shank.lineTo(tip_x + 20, 260);
    shank.lineTo(kSize - 10, 260);
    shank.closeSubpath();
    QLinearGradient g(0, 150, 0, 260);
    g.setColorAt(0, kSteelLight);
    g.setColorAt(1, kSteelDark);
    draw_body(p, shank, QBrush(g));
}

void draw_insert(QPainter& p, const QPolygonF& shape, bool with_screw) {
    QLinearGradient g(shape.boundingRect().topLeft(), shape.boundingRect().bottomRight());
    g.setColorAt(0, kCoatingLight);
    g.setColorAt(1, kCoatingDark);
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    draw_body(p, path, QBrush(g));
    if (with_screw) {
        QPointF c;  // centroid of the corners: the middle of a rhombus or a triangle
        for (const QPointF& corner : shape) c += corner / shape.size();
        p.setBrush(QBrush(kSteelDark));
        p.drawEllipse(c, 14, 14);
    }
}

// A rhombic insert with the given nose angle, its nose pointing to the lower left.
QPolygonF rhombus(QPointF nose, double angle, double edge) {
    const double a = angle * M_PI / 180;
    const double dir = -3 * M_PI / 4;  // the nose's bisector points down-left
    const QPointF u(std::cos(-(M_PI + dir) + a / 2) * edge, std::sin(-(M_PI + dir) + a / 2) * edge);
    const QPointF v(std::cos(-(M_PI + dir) - a / 2) * edge, std::sin(-(M_PI + dir) - a / 2) * edge);
    return QPolygonF({nose, nose + u, nose + u + v, nose + v});
}

void draw_turn_rough(QPainter& p) {
    draw_lathe_shank(p, 60);
    draw_insert(p, rhombus(QPointF(45, 290), 80, 120), true);
}

void draw_turn_finish(QPainter& p) {
    draw_lathe_shank(p, 60);
    draw_insert(p, rhombus(QPointF(35, 300), 35, 150), true);
}

void draw_groove(QPainter& p) {
    // The blade hangs down from the shank's end; the narrow insert at its foot plunges in X.
    draw_lathe_shank(p, 130);
    QPainterPath blade;
    blade.moveTo(150, 150);
    blade.lineTo(200, 150);
    blade.lineTo(200, 300);
    blade.lineTo(176, 330);
    blade.lineTo(150, 330);
    blade.closeSubpath();
    QLinearGradient g(150, 0, 200, 0);
    g.setColorAt(0, kSteelLight);
    g.setColorAt(1, kSteelDark);
    draw_body(p, blade, QBrush(g));
    draw_insert(p, QPolygonF({{150, 310}, {172, 310}, {172, 372}, {150, 372}}), false);
}

void draw_thread(QPainter& p) {
    // A laydown insert whose 60 degree corner cuts the thread form.
    draw_lathe_shank(p, 80);
    const QPointF apex(130, 340);
    const double height = 125, half = height * std::tan(30 * M_PI / 180);
    draw_insert(p, QPolygonF({apex, {apex.x() + half, apex.y() - height},
                              {apex.x() - half, apex.y() - height}}), true);
}

struct Picture {
    const char* name;
    std::function<void(QPainter&)> draw;
};

const Picture kPictures[] = {
    {"flat_endmill", draw_flat_endmill}, {"ball_endmill", draw_ball_endmill},
    {"face_mill", draw_face_mill},       {"spot_drill", draw_spot_drill},
    {"drill", draw_drill},               {"tap", draw_tap},
    {"chamfer_mill", draw_chamfer_mill}, {"turn_rough", draw_turn_rough},
    {"turn_finish", draw_turn_finish},   {"groove", draw_groove},
    {"thread", draw_thread},
};

// The smallest rectangle holding every pixel that is not white.
QRect drawn_area(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) area |= QRect(x, y, 1, 1);
    }
    return area;
}

// The drawing moved to the middle of the square, so a report's picture box shows it centred.
QImage centred(const QImage& image) {
    const QRect area = drawn_area(image);
    QImage out(image.size(), image.format());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(QPoint((kSize - area.width()) / 2, (kSize - area.height()) / 2), image, area);
    return out;
}

bool write_picture(const Picture& picture, const QDir& folder) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    picture.draw(painter);
    painter.end();
    return centred(image).save(folder.filePath(QString::fromLatin1(picture.name) + ".png"), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make-pictures <folder>\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        err << "cannot create " << folder.path() << "\n";
        return 1;
    }
    for (const Picture& picture : kPictures) {
        if (!write_picture(picture, folder)) {
            err << "cannot write " << picture.name << ".png in " << folder.path() << "\n";
            return 1;
        }
    }
    return 0;
}
