/*
 * Holds the literal colours of the light and dark palettes and creates each palette once, on first
 * request. TvColorScheme draws some of its roles from here, so an edit to accent, danger, muted or
 * line changes the scheme too.
 */
#include "core/theme/tv_palette.h"

#include <QtQml/QQmlEngine>

namespace {
QColor argb(QRgb value) { return QColor::fromRgba(value); }
}  // namespace

TvPalette* TvPalette::light() {
  // Designated initialisers must keep the order of the fields in Colors. Both gradient ends are
  // equal here, which gives a flat fill.
  static TvPalette* palette = new TvPalette(Colors{
      .background = argb(0xFFFFFFFF),
      .line = argb(0xFFE3EAF3),
      .muted = argb(0xFF64748B),
      .faint = argb(0xFF9AA9BB),
      .success = argb(0xFF45A86B),
      .successSoft = argb(0xFFEDF7F1),
      .warning = argb(0xFFDD6464),
      .warningSoft = argb(0xFFFCEFEF),
      .danger = argb(0xFFDD6464),
      .dangerSoft = argb(0xFFFCEFEF),
      .accent = argb(0xFF1F63C2),
      .brandGradientStart = argb(0xFFEAF1FB),
      .brandGradientEnd = argb(0xFFEAF1FB),
      .brandGradientDiagonal = false,
  });
  // Keeps the QML engine from collecting the parentless object; it runs at each call, and
  // repeating it changes nothing.
  QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
  return palette;
}

TvPalette* TvPalette::dark() {
  // Here warning and danger differ, while the light palette gives them the same pair of colours.
  static TvPalette* palette = new TvPalette(Colors{
      .background = argb(0xFF0A111C),
      .line = argb(0xFF24344A),
      .muted = argb(0xFF9AAABE),
      .faint = argb(0xFF6F8098),
      .success = argb(0xFF3CCB95),
      .successSoft = argb(0xFF0F2E25),
      .warning = argb(0xFFF5A524),
      .warningSoft = argb(0xFF33260C),
      .danger = argb(0xFFF2626C),
      .dangerSoft = argb(0xFF3A1418),
      .accent = argb(0xFFFF8A33),
      .brandGradientStart = argb(0xFF0F3D5E),
      .brandGradientEnd = argb(0xFF07111D),
      .brandGradientDiagonal = true,
  });
  QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
  return palette;
}
