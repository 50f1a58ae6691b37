/*
 * Converts colours between packed ARGB and HSL and holds the state of a colour dialog. Starting
 * the dialog splits a colour into HSL, the setters change one component each and signal it, and
 * the result is packed again on request. The starting colour is kept beside the HSL values, for
 * its alpha and for an untouched dialog.
 */
#include "features/stock/application/product_form/color_mix.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(quint32 argb, int shift) { return double((argb >> shift) & 0xFF) / 255.0; }

// Clamps first, as rounding errors may leave the range and a negative would wrap when made
// unsigned.
quint32 byte(double value) { return quint32(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

}  // namespace

// For 0xFF336699 the channels are 0.2, 0.4 and 0.6, giving hue 210, saturation 0.5 and lightness
// 0.4. Greys keep hue 0.
Hsl hslOf(quint32 argb) {
  const double r = channel(argb, 16);
  const double g = channel(argb, 8);
  const double b = channel(argb, 0);
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double delta = high - low;
  double hue = 0;
  if (delta > 0) {
    if (high == r)
      hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (high == g)
      hue = 60.0 * ((b - r) / delta + 2.0);
    else
      hue = 60.0 * ((r - g) / delta + 4.0);
    if (hue < 0) hue += 360.0;
  }
  const double lightness = (high + low) / 2.0;
  const double room = 1.0 - std::fabs(2.0 * lightness - 1.0);
  // Black and white leave no room, which would divide zero by zero.
  const double saturation = room > 0 ? std::clamp(delta / room, 0.0, 1.0) : 0.0;
  return {hue, saturation, lightness, channel(argb, 24)};
}

quint32 argbOf(const Hsl& hsl) {
  const double hue = std::fmod(std::clamp(hsl.hue, 0.0, 360.0), 360.0);
  const double chroma = (1.0 - std::fabs(2.0 * hsl.lightness - 1.0)) * std::clamp(hsl.saturation, 0.0, 1.0);
  const double second = chroma * (1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0));
  // Added to each channel to reach the lightness.
  const double match = hsl.lightness - chroma / 2.0;
  double r = 0, g = 0, b = 0;
  switch (int(hue / 60.0)) {
    case 0:
      r = chroma, g = second;
      break;
    case 1:
      r = second, g = chroma;
      break;
    case 2:
      g = chroma, b = second;
      break;
    case 3:
      g = second, b = chroma;
      break;
    case 4:
      r = second, b = chroma;
      break;
    default:
      r = chroma, b = second;
      break;
  }
  return (byte(hsl.alpha) << 24) | (byte(r + match) << 16) | (byte(g + match) << 8) | byte(b + match);
}

QString colorText(quint32 argb) { return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')); }

ColorDialogState::ColorDialogState(QObject* parent) : QObject(parent) {}

void ColorDialogState::start(double argb) {
  // NaN fails both comparisons and also takes the default.
  start(argb >= 0 && argb <= double(0xFFFFFFFFu) ? quint32(argb) : kDefaultStart);
}

void ColorDialogState::start(quint32 argb) {
  start_ = argb;
  hsl_ = hslOf(argb);
  moved_ = false;
  emit changed();
}

// Limits what is shown; the stored lightness stays until it is set.
double ColorDialogState::shownLightness() const { return std::clamp(hsl_.lightness, 0.0, kMaxLightness); }

void ColorDialogState::setHue(double hue) {
  hsl_.hue = std::clamp(hue, 0.0, 360.0);
  moved_ = true;
  emit changed();
}

void ColorDialogState::setSaturation(double saturation) {
  hsl_.saturation = std::clamp(saturation, 0.0, 1.0);
  moved_ = true;
  emit changed();
}

void ColorDialogState::setLightness(double lightness) {
  hsl_.lightness = std::clamp(lightness, 0.0, kMaxLightness);
  moved_ = true;
  emit changed();
}

QStringList ColorDialogState::hueStrip() {
  QStringList colors;
  for (int hue = 0; hue <= 360; hue += 60) colors << colorText(argbOf({double(hue), 0.6, 0.45, 1.0}));
  return colors;
}

quint32 ColorDialogState::result() const {
  // Skips the HSL round trip, so an untouched colour returns exactly.
  if (!moved_) return start_;
  Hsl mixed = hsl_;
  mixed.alpha = channel(start_, 24);
  return argbOf(mixed);
}
