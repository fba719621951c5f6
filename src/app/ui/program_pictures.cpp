#include "app/ui/program_pictures.h"

#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QWidget>
#include <QtGlobal>

// Resources compiled into a static library are only linked in when something refers to them; this
// reference, outside any namespace as Q_INIT_RESOURCE requires, is that something.
static void RegisterProgramPictures() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(program_pictures);
    return true;
  }();
  (void)registered;
}

namespace quintor {

QPixmap ReadPicture(const QString& path, const char* format) {
  RegisterProgramPictures();
  // The reader would fall back on guessing from the contents when no reader for the format is installed.
  if (!QImageReader::supportedImageFormats().contains(format)) {
    qWarning("Cannot read the picture %s: no reader for %s pictures is installed", qUtf8Printable(path), format);
    return {};
  }
  QImageReader reader(path, format);
  reader.setDecideFormatFromContent(false);
  const QImage image = reader.read();
  if (image.isNull()) {
    qWarning("Cannot read the picture %s: %s", qUtf8Printable(path), qUtf8Printable(reader.errorString()));
    return {};
  }
  return QPixmap::fromImage(image);
}

QPixmap ProgramLogo() {
  return ReadPicture(QString::fromLatin1(kLogoResource), "jpeg");
}

QIcon ProgramIcon() {
  const QPixmap picture = ReadPicture(QString::fromLatin1(kIconResource), "png");
  return picture.isNull() ? QIcon() : QIcon(picture);
}

void UseProgramBackground(QWidget& window) {
  // A palette made from one colour derives the light and dark bevel shades from it.
  window.setPalette(QPalette(kProgramBackground));
  window.setAutoFillBackground(true);
}

void UseCaptionColour(QWidget& label) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, QColor(0x1f, 0x4e, 0x79));
  label.setPalette(palette);
}

}  // namespace quintor
