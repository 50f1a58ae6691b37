/*
 * Makes the light and the dark colour scheme, each on its first request, and hands out the same
 * object from then on. build lets seedRoles write the roles kept from the seed, then sets the rest
 * from literals and from the TvPalette of the same brightness. The two sets do not overlap and
 * together cover all the roles of the header. A role added there needs a value in one of them, or
 * it stays an invalid QColor.
 */
#include "core/theme/tv_color_scheme.h"

#include <QtQml/QQmlEngine>

#include "core/theme/tv_palette.h"

namespace {

// fromRgba reads the top byte as alpha, so the literals need their leading FF: 0x00111B29 would be
// fully transparent.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// The roles that our own values leave alone come from the fidelity scheme of the brand seed
// 0xFF1359A8 (contrast 0), computed once with the Material colour utilities and kept here.
void seedRoles(TvColorScheme& s, bool dark) {
  if (!dark) {
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFF924300);
    s.onTertiaryContainer = argb(0xFFFFC5A4);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFFDAD6);
    s.onErrorContainer = argb(0xFF93000A);
    s.surfaceDim = argb(0xFFD9D9E1);
    s.surfaceBright = argb(0xFFF9F9FF);
    s.surfaceContainerHighest = argb(0xFFE1E2E9);
    s.inverseSurface = argb(0xFF2E3036);
    s.onInverseSurface = argb(0xFFF0F0F8);
    // This is the surfaceTint of the dark branch, and the dark branch takes the light one in turn:
    // change them in pairs.
    s.inversePrimary = argb(0xFFA9C7FF);
    s.surfaceTint = argb(0xFF1C5EAD);
  } else {
    s.onTertiary = argb(0xFF522300);
    s.tertiaryContainer = argb(0xFF924300);
    s.onTertiaryContainer = argb(0xFFFFC5A4);
    s.onError = argb(0xFF690005);
    s.errorContainer = argb(0xFF93000A);
    s.onErrorContainer = argb(0xFFFFDAD6);
    s.surfaceDim = argb(0xFF111318);
    s.surfaceBright = argb(0xFF37393F);
    s.surfaceContainerHighest = argb(0xFF32353A);
    s.inverseSurface = argb(0xFFE1E2E9);
    s.onInverseSurface = argb(0xFF2E3036);
    s.inversePrimary = argb(0xFF1C5EAD);
    s.surfaceTint = argb(0xFFA9C7FF);
  }
  s.shadow = argb(0xFF000000);
  s.scrim = argb(0xFF000000);
}

}  // namespace

TvColorScheme* TvColorScheme::build(bool dark) {
  auto* s = new TvColorScheme;
  // The scheme has no parent, so without this the QML engine could take it for its own and collect
  // it, leaving the static pointers dangling.
  QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
  seedRoles(*s, dark);
  const TvPalette* p = dark ? TvPalette::dark() : TvPalette::light();
  const QColor white = argb(0xFFFFFFFF);
  s->primary = argb(dark ? 0xFF7FB0F0 : 0xFF1359A8);
  // White cannot be read on the light blue of the dark primary (2.2:1): the dark scheme's own
  // deep navy reads at 6.5:1 there.
  s->onPrimary = dark ? argb(0xFF15294A) : white;
  s->primaryContainer = argb(dark ? 0xFF15294A : 0xFFEAF1FB);
  s->onPrimaryContainer = argb(dark ? 0xFFD6E6FB : 0xFF1359A8);
  s->secondary = argb(dark ? 0xFF8FB3D1 : 0xFF0F3D5E);
  s->onSecondary = white;
  s->secondaryContainer = argb(dark ? 0xFF1D3456 : 0xFFE3ECF9);
  s->onSecondaryContainer = argb(dark ? 0xFFD6E6FB : 0xFF1359A8);
  // The text colours that go on these two, onTertiary and onError, are fixed in seedRoles: a new
  // accent or danger colour in the palette means checking them as well.
  s->tertiary = p->accent();
  s->error = p->danger();
  // In light, surface matches surfaceContainerLowest (white); in dark it matches
  // surfaceContainerLow (0xFF111B29).
  s->surface = dark ? argb(0xFF111B29) : white;
  s->onSurface = argb(dark ? 0xFFE8EEF6 : 0xFF172536);
  s->onSurfaceVariant = p->muted();
  s->surfaceContainerLowest = dark ? argb(0xFF0A111C) : white;
  s->surfaceContainerLow = argb(dark ? 0xFF111B29 : 0xFFF5F6FA);
  s->surfaceContainer = argb(dark ? 0xFF172436 : 0xFFF1F4F8);
  s->surfaceContainerHigh = argb(dark ? 0xFF1D2C41 : 0xFFEBEFF5);
  s->outline = argb(dark ? 0xFF3A4D66 : 0xFFC6D5E8);
  s->outlineVariant = p->line();
  return s;
}

TvColorScheme* TvColorScheme::light() {
  // The static is initialised once, even when threads race for it, and the object is not deleted
  // afterwards.
  static TvColorScheme* scheme = build(false);
  return scheme;
}

TvColorScheme* TvColorScheme::dark() {
  static TvColorScheme* scheme = build(true);
  return scheme;
}
