// qualondemopictures: draws the pictures of the demonstration plug-in into a folder, with
// the resource collection files that list them:
//
//     qualondemopictures <output folder>
//
// Everything comes from fixed seeds, so every build makes the same pictures: the
// texture tiles of the plastic film and the gypsum board, the plastic home-page picture
// and the defect pictures of the three materials. The defect pictures are drawn for the
// presets of the demonstration engines: plastic defects fall into the four classes of
// the plastic preset classifier (contrast of 50 % and diameters of 5 mm and 10 mm at
// 0.4 mm per pixel), gypsum and non-woven defects are dark enough for a low threshold
// of 0.4 or lighter than the web.
#include "demo/pictures/pngwriter.h"
#include "demo/pictures/shapes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

class Random
{
public:
    explicit Random(quint32 seed) : _engine(seed) {}
    double uniform(double low, double high) { return low + (high - low) * (double(_engine()) / 4294967296.0); }
    int integer(int low, int high) { return low + int(_engine() % quint32(high - low + 1)); }

private:
    std::mt19937 _engine;
};

bool writeJpeg(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(92);
    if (!writer.write(image)) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// ---- Plastic film ----

// A back-lit film: a light, slightly bluish sheet with faint die lines along the web.
QImage plasticBackground()
{
    Random random(0x504c4153u);
    QImage image(2048, 512, QImage::Format_RGB32);
    std::vector<double> streak(2048);
    const double p1 = random.uniform(0, 6.28), p2 = random.uniform(0, 6.28);
    for (int c = 0; c < 2048; ++c)
        streak[std::size_t(c)] = 3.0 * std::sin(c * 0.0123 + p1) + 2.0 * std::sin(c * 0.0021 + p2);
    for (int r = 0; r < 512; ++r) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < 2048; ++c) {
            const double v = streak[std::size_t(c)] + random.uniform(-1.5, 1.5);
            line[c] = qRgb(qBound(0, int(196 + v), 255), qBound(0, int(204 + v), 255), qBound(0, int(214 + v), 255));
        }
    }
    return image;
}

// The home-page picture: a roll of film unwinding, with a few specks on it.
QImage plasticIcon()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            // Sky-blue backdrop, the sheet as a lighter band, the roll as a disc.
            int r = 40 + y / 4, g = 70 + y / 4, b = 120 + y / 5;
            if (y > 90 && y < 220 && x > 60)
                r = 205 - (x - 60) / 8, g = 215 - (x - 60) / 8, b = 230 - (x - 60) / 10;
            const double dx = x - 70, dy = y - 120;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < 55)
                r = g = b = int(150 + 60 * std::cos(d / 6.0));
            if (d < 14)
                r = g = b = 60;
            for (const auto& speck : {std::pair{170, 150}, std::pair{210, 190}, std::pair{140, 200}}) {
                const double sx = x - speck.first, sy = y - speck.second;
                if (sx * sx + sy * sy < 16)
                    r = 60, g = 45, b = 40;
            }
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

struct PlasticKind
{
    const char* name;
    QRgb colour;
};

// Lump: dark, at least 5 mm; Burnt: dark, below 5 mm; Wrinkle: faint, 10 mm and longer;
// Gel: faint, below 10 mm. Dark means a darkest pixel below half the film's brightness,
// faint one well above it but still below 90 % of it (the preset low threshold).
const PlasticKind plasticKinds[] = {
    {"Lump", qRgb(52, 40, 34)},
    {"Burnt", qRgb(24, 18, 16)},
    {"Wrinkle", qRgb(138, 142, 150)},
    {"Gel", qRgb(150, 158, 146)},
};

Shape plasticShape(int index, Random& random)
{
    const int kind = index % 4;
    switch (kind) {
    case 0: // Lump: a wobbly blob, 18 to 40 pixels across.
        return Shape::blob(random.uniform(9, 20), random.uniform(9, 20), random.uniform(0.05, 0.18),
                           random.integer(2, 5), random.uniform(0, 6.28), 0.8);
    case 1: // Burnt: a hard spot, at most 6 pixels across.
        return Shape::blob(random.uniform(1.6, 2.8), random.uniform(1.6, 2.8), 0.0, 3, 0.0, 0.6);
    case 2: { // Wrinkle: a thin bent line, 60 to 180 pixels long, never steep.
        if (index == 62)
            return Shape::line(QPointF(8, 8), QPointF(182, 406), 1.4, 6.0, QSize(192, 416));
        const double length = random.uniform(60, 180);
        const double angle = random.uniform(-0.6, 0.6) + (random.integer(0, 1) ? 3.14159 : 0.0);
        const QPointF a(0, 0);
        const QPointF b(length * std::cos(angle), length * std::sin(angle));
        return Shape::line(a, b, random.uniform(1.1, 1.6), random.uniform(-8, 8));
    }
    default: // Gel: a soft faint spot, 8 to 14 pixels across.
        return Shape::blob(random.uniform(4, 7), random.uniform(4, 7), 0.08, 3, random.uniform(0, 6.28), 1.6);
    }
}

bool writePlasticDefects(const QString& folder)
{
    Random random(0x47454c53u);
    for (int i = 0; i < 63; ++i) {
        const PlasticKind& kind = plasticKinds[i % 4];
        Shape shape = plasticShape(i, random);
        // Every picture at least 32 x 32, the defect in its middle.
        shape.setMinimumSize(QSize(32, 32));
        QImage picture = shape.paletteImage(kind.colour);
        picture.setText(QStringLiteral("color"), QColor(kind.colour).name());
        picture.setText(QStringLiteral("location"), QStringLiteral("anywhere"));
        picture.setText(QStringLiteral("name"), QString::fromLatin1(kind.name));
        const QString path = folder + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0'));
        if (!picture.save(path, "png")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

// ---- Gypsum board ----

// Paper over gypsum in grazing light: a bright surface with a fine fibrous grain.
QImage gypsumBackground()
{
    Random random(0x47595053u);
    QImage image(2048, 1024, QImage::Format_Grayscale8);
    std::vector<double> row(2048, 0.0);
    for (int r = 0; r < 1024; ++r) {
        uchar* line = image.scanLine(r);
        for (int c = 0; c < 2048; ++c) {
            // Grain: noise smoothed along the web (the paper's fibres lie lengthwise).
            row[std::size_t(c)] = row[std::size_t(c)] * 0.8 + random.uniform(-4, 4);
            line[c] = uchar(qBound(0, int(std::lround(186 + row[std::size_t(c)])), 255));
        }
    }
    return image;
}

bool writeGreyDefects(const QString& folder, const QList<GreyShape>& shapes, int copies)
{
    int n = 0;
    for (int round = 0; round < copies; ++round) {
        for (const GreyShape& shape : shapes) {
            const QString path = folder + QStringLiteral("/%1.png").arg(n++, 2, 10, QLatin1Char('0'));
            if (!writeGreyAlphaPng(path, shape.grey, shape.alpha)) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
                return false;
            }
        }
    }
    return true;
}

QList<GreyShape> gypsumDefects()
{
    Random random(0x424f4152u);
    QList<GreyShape> shapes;
    shapes.append(GreyShape::spot(QSize(65, 46), 40, random.uniform(0, 6.28)));              // dirt
    shapes.append(GreyShape::hole(QSize(120, 110), 12, 235));                               // hole
    shapes.append(GreyShape::fold(QSize(600, 60), 50, 235));                                // paper fold
    shapes.append(GreyShape::patch(QSize(300, 160), 30, 0x31u));                             // missing material
    shapes.append(GreyShape::crack(QSize(400, 150), 35, 0x32u));                             // cracked edge
    shapes.append(GreyShape::bump(QSize(160, 160), 235, 55));                               // bump
    shapes.append(GreyShape::fold(QSize(2048, 176), 45, 225));                              // crease across the board
    return shapes;
}

QList<GreyShape> nonWovenDefects()
{
    Random random(0x4e4f4e57u);
    QList<GreyShape> shapes;
    shapes.append(GreyShape::spot(QSize(64, 30), 25, random.uniform(0, 6.28)));    // polymer drop
    shapes.append(GreyShape::filament(QSize(319, 382), 30, 0x41u));                 // filament
    shapes.append(GreyShape::hole(QSize(90, 80), 250, 250));                        // hole (light)
    shapes.append(GreyShape::fold(QSize(200, 60), 40, 215));                        // pull
    shapes.append(GreyShape::spot(QSize(70, 70), 8, random.uniform(0, 6.28)));      // metal
    shapes.append(GreyShape::patch(QSize(150, 120), 30, 0x42u));                    // dirt
    return shapes;
}

bool writeCollection(const QString& path, const QString& tree, const QStringList& files)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& f : files)
        out << "  <file>" << tree << '/' << f << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    return true;
}

QStringList numbered(const QString& folder, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << folder + QStringLiteral("/%1.png").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qualondemopictures <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (const char* folder : {"plastic/defects", "gypsum/defects", "nonwoven/defects"}) {
        if (!QDir().mkpath(out + QLatin1Char('/') + QLatin1String(folder))) {
            std::fprintf(stderr, "Cannot make the folder %s/%s\n", qPrintable(out), folder);
            return 1;
        }
    }
    bool ok = writeJpeg(plasticBackground(), out + QStringLiteral("/plastic/background.jpg"))
        && writeJpeg(plasticIcon(), out + QStringLiteral("/plastic/icon.jpg"))
        && writePlasticDefects(out + QStringLiteral("/plastic/defects"))
        && writeJpeg(gypsumBackground(), out + QStringLiteral("/gypsum/background.jpg"))
        && writeGreyDefects(out + QStringLiteral("/gypsum/defects"), gypsumDefects(), 1)
        && writeGreyDefects(out + QStringLiteral("/nonwoven/defects"), nonWovenDefects(), 2);
    ok = ok
        && writeCollection(out + QStringLiteral("/plastic.qrc"), QStringLiteral("plastic"),
                           QStringList{QStringLiteral("background.jpg"), QStringLiteral("icon.jpg")}
                               + numbered(QStringLiteral("defects"), 63))
        && writeCollection(out + QStringLiteral("/gypsum.qrc"), QStringLiteral("gypsum"),
                           QStringList{QStringLiteral("background.jpg")} + numbered(QStringLiteral("defects"), 7))
        && writeCollection(out + QStringLiteral("/nonwoven.qrc"), QStringLiteral("nonwoven"),
                           numbered(QStringLiteral("defects"), 12));
    return ok ? 0 : 1;
}
