// The program's own pictures, compiled into it: the logo of the splash window and the about box, and the
// application icon; and the colours those windows share. Needs a QGuiApplication.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace quintor {

// Resource paths of the embedded pictures.
inline constexpr const char* kLogoResource = ":/htmlquintor/logo.jpg";
inline constexpr const char* kIconResource = ":/htmlquintor/htmlquintor.png";

// The logo, decoded by the JPEG reader; an empty pixmap when it is missing or cannot be decoded (a
// window shows no picture rather than failing to start).
[[nodiscard]] QPixmap ProgramLogo();
// The application icon; a null icon when its picture cannot be read.
[[nodiscard]] QIcon ProgramIcon();

// The picture at path read as the given format only (no guessing from the contents): empty when the
// file is missing, of another format or damaged, or when no reader for the format is installed.
[[nodiscard]] QPixmap ReadPicture(const QString& path, const char* format);

// The splash window's and the about box's background: silver, with bevels and texts in the shades that
// go with it.
inline constexpr QColor kProgramBackground{192, 192, 192};
void UseProgramBackground(QWidget& window);
// The program's name written large, in the logo's blue.
void UseCaptionColour(QWidget& label);

}  // namespace quintor
