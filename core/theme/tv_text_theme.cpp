/*
 * Builds the fonts and text styles of a theme from a language and two colours. TvTextTheme reduces
 * the language to its base code, picks from it the family order, letter spacing and default line
 * height, and creates its styles with them. Each TvTextStyle makes its font once through makeFont,
 * which fontWith also uses for variants. Sizes are in logical pixels until makeFont turns them
 * into points.
 */
#include "core/theme/tv_text_theme.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace {

constexpr const char* kLatinFamily = "Inter";
constexpr const char* kArabicFamily = "IBM Plex Sans Arabic";

// Qt Quick turns point sizes into pixels with the primary screen's logical DPI.
qreal pointsPerPixel() {
  // Null when no screen is known; 96 DPI then stands in, which gives 72 / 96 = 0.75, so a size of
  // 12.5 becomes 9.375 points.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return 72.0 / (dpi > 0 ? dpi : 96.0);
}

}  // namespace

QString canonicalLanguage(const QString& language) {
  QString code = language.trimmed().toLower();
  // Cuts at the first separator of either kind: " AR_MA " becomes "ar_ma", then "ar". A code
  // without one comes back whole.
  const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[_-]")));
  return cut < 0 ? code : code.left(cut);
}

QFont TvTextStyle::makeFont(const QStringList& families, qreal size, int weight, qreal letterSpacing) {
  QFont font;
  font.setFamilies(families);
  // Fractional sizes (12.5, 11.5) need a point size: QFont keeps pixel sizes whole.
  font.setPointSizeF(size * pointsPerPixel());
  font.setWeight(QFont::Weight(weight));
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

TvTextStyle::TvTextStyle(const StyleValues& values, QObject* parent)
    : QObject(parent),
      values_(values),
      font_(makeFont(values.families, values.size, values.weight, values.letterSpacing)) {}

QFont TvTextStyle::fontWith(int weight, qreal size, qreal letterSpacing) const {
  // 0 or less keeps the style's own weight or size. Letter spacing needs NaN for that, since 0 and
  // negative values are real spacings.
  return makeFont(values_.families, size > 0 ? size : values_.size, weight > 0 ? weight : values_.weight,
                  qIsNaN(letterSpacing) ? values_.letterSpacing : letterSpacing);
}

TvTextTheme::TvTextTheme(const QString& language, const QColor& onSurface, const QColor& muted, QObject* parent)
    : QObject(parent) {
  const bool arabic = canonicalLanguage(language) == QLatin1String("ar");
  // The second family supplies glyphs that the first lacks, so mixed text shows in both scripts.
  families_ = arabic ? QStringList{QString::fromLatin1(kArabicFamily), QString::fromLatin1(kLatinFamily)}
                     : QStringList{QString::fromLatin1(kLatinFamily), QString::fromLatin1(kArabicFamily)};
  // Arabic letters join, and extra spacing would disturb the joins.
  const qreal spacing = arabic ? 0.0 : -0.1;
  const qreal defaultHeight = arabic ? 1.5 : 1.3;
  // height 0: the language's default line height.
  auto style = [&](qreal size, int weight, qreal height, const QColor& color = QColor()) {
    // The theme is the parent, so the styles are deleted with it.
    return new TvTextStyle(TvTextStyle::StyleValues{families_, size, weight, color.isValid() ? color : onSurface,
                                                    height > 0 ? height : defaultHeight, spacing},
                           this);
  };
  displayLarge = style(38, 600, 1.15);
  displayMedium = style(32, 600, 1.15);
  displaySmall = style(26, 600, 1.2);
  headlineLarge = style(24, 600, 1.25);
  // An explicit height holds for all languages: 1.3 stays 1.3 in Arabic, whereas the 0 of the next
  // line becomes 1.5 there.
  headlineMedium = style(21, 600, 1.3);
  headlineSmall = style(18, 500, 0);
  titleLarge = style(17, 500, 0);
  titleMedium = style(15, 500, 0);
  titleSmall = style(14, 500, 0);
  bodyLarge = style(15, 400, 0);
  bodyMedium = style(14, 400, 0);
  bodySmall = style(12.5, 400, 0, muted);
  labelLarge = style(14, 500, 0);
  labelMedium = style(12.5, 500, 0);
  labelSmall = style(11.5, 500, 0);
}
