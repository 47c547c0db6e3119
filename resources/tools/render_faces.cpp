// Build-time tool: renders the SVG sources listed in faces.txt to PNGs of their exact sizes.
// Usage: orvo_render_faces MANIFEST SVG_DIR OUT_DIR
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace {

QImage render(const QString& svgPath, int w, int h, int shift) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QSvgRenderer svg(svgPath);
  if (!svg.isValid()) return {};
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  svg.render(&p, QRectF(0, shift, w, h));
  return img;
}

// A button held down: one pixel lower and a fifth darker.
QImage pressed(QImage img) {
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(img.rect(), QColor(0, 0, 0, 52));
  return img;
}

// The splash is drawn with pure blue as its transparent colour, so no pixel may be partly
// see-through: blend the edge pixels onto the card colour under them and key the rest.
QImage keyed(QImage img) {
  QImage out = img.convertToFormat(QImage::Format_RGB32);
  const QImage straight = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = straight.pixel(x, y);
      if (qAlpha(c) < 128) {
        out.setPixel(x, y, qRgb(0, 0, 255));
      } else {
        int b = qBlue(c);
        if (qRed(c) == 0 && qGreen(c) == 0 && b == 255) b = 254;  // never key the picture itself
        out.setPixel(x, y, qRgb(qRed(c), qGreen(c), b));
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // fonts for the SVG texts
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MANIFEST SVG_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  QFile manifest(QString::fromLocal8Bit(argv[1]));
  if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir svgDir(QString::fromLocal8Bit(argv[2]));
  const QDir outDir(QString::fromLocal8Bit(argv[3]));
  QTextStream in(&manifest);
  int line = 0;
  while (!in.atEnd()) {
    ++line;
    const QString text = in.readLine().trimmed();
    if (text.isEmpty() || text.startsWith('#')) continue;
    const QStringList f = text.split(' ', Qt::SkipEmptyParts);
    bool okW = false, okH = false;
    const int w = f.size() == 5 ? f[1].toInt(&okW) : 0;
    const int h = f.size() == 5 ? f[2].toInt(&okH) : 0;
    if (!okW || !okH || w <= 0 || h <= 0) {
      std::fprintf(stderr, "%s:%d: expected PATH W H SOURCE RENDERING\n", argv[1], line);
      return 1;
    }
    const QString& mode = f[4];
    QImage img = render(svgDir.filePath(f[3] + ".svg"), w, h, mode == "pressed" ? 1 : 0);
    if (img.isNull()) {
      std::fprintf(stderr, "%s:%d: cannot render %s.svg\n", argv[1], line, qPrintable(f[3]));
      return 1;
    }
    if (mode == "pressed") {
      img = pressed(img);
    } else if (mode == "keyed") {
      img = keyed(img);
    } else if (mode != "normal") {
      std::fprintf(stderr, "%s:%d: unknown rendering %s\n", argv[1], line, qPrintable(mode));
      return 1;
    }
    const QString target = outDir.filePath(f[0]);
    QDir().mkpath(QFileInfo(target).path());
    if (!img.save(target, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
      return 1;
    }
  }
  return 0;
}
