/*
 * Assembles a theme in one pass: the brightness picks the palette and colour scheme, these colour
 * the text styles, and the constructor body then fills in the control values. Nothing is changed
 * after construction, so another brightness or language takes another AppTheme.
 */
#include "core/theme/app_theme.h"

namespace {
// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores; menuShadow,
// with alpha 0x22, depends on it.
QColor argb(QRgb value) { return QColor::fromRgba(value); }
}  // namespace

AppTheme::AppTheme(bool dark, const QString& language)
    : dark_(dark),
      language_(language),
      palette_(dark ? TvPalette::dark() : TvPalette::light()),
      colors_(dark ? TvColorScheme::dark() : TvColorScheme::light()),
      text_(new TvTextTheme(language, colors_->onSurface, palette_->muted(), this)),
      controls_(new TvControls(this)) {
  TvControls& c = *controls_;
  const QColor deepNavy = argb(0xFF0B1F33);
  const QColor darkField = argb(0xFF172436);
  c.inputFill = dark ? darkField : argb(0xFFEDF2F8);
  c.inputBorder = dark ? palette_->line() : QColor(Qt::transparent);
  c.inputBorderWidth = dark ? 1.2 : 0;
  c.cardColor = dark ? colors_->surface : argb(0xFFF5F6FA);
  c.cardBorder = dark ? palette_->line() : QColor(Qt::transparent);
  c.cardBorderWidth = dark ? 1 : 0;
  c.outlinedButtonBorder = dark ? palette_->line() : argb(0xFFC6D5E8);
  c.textButtonColor = argb(dark ? 0xFF9CC2F5 : 0xFF1F63C2);
  c.chipBackground = dark ? darkField : argb(0xFFEDF2F8);
  c.snackBarBackground = dark ? darkField : deepNavy;
  c.tooltipBackground = dark ? darkField : deepNavy;
  c.switchTrackOff = dark ? darkField : argb(0xFFE3ECF9);
  c.segmentedBorder = dark ? palette_->line() : argb(0xFFC6D5E8);
  c.menuShadow = argb(0x220B1F33);
}

// The constructor is private, so std::make_unique could not call it.
std::unique_ptr<AppTheme> AppTheme::build(bool dark, const QString& language) {
  return std::unique_ptr<AppTheme>(new AppTheme(dark, language));
}

std::unique_ptr<AppTheme> AppTheme::light(const QString& language) { return build(false, language); }
std::unique_ptr<AppTheme> AppTheme::dark(const QString& language) { return build(true, language); }
