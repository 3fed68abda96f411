#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quorvel {

// The program's pictures, drawn in code: the window icon, the button glyphs and the two
// banner images.
QIcon AppIcon();
// The icon drawn at `size` pixels square (the sizes an icon theme holds, 16 to 256).
QPixmap AppIconPixmap(int size);
inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};
// The program's font: Tahoma, or Wine's face of it, elsewhere the nearest in width.
QFont ProgramFont(int pixelSize);
// Glyphs by name: help, display, chart, options, module, save, connection, view, alarm,
// more, refresh.
QIcon ButtonGlyph(const QString& name);
QPixmap BannerImage(int width, int height);

// "Quorvel Analog PC  [major.minor]", from the program's file version.
QString WindowTitle();

// The producer's web address and contact address.
inline constexpr const char* kProducerWebAddress = "https://quorvel.example";
inline constexpr const char* kProducerEmail = "kontakt@quorvel.example";

}  // namespace quorvel
