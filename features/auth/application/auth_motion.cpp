/*
 * Pure functions turn a clock fraction or a window size into layout names, progress values and
 * flags. Nothing is stored between calls, so a looping clock may jump back at will. The cart line,
 * ticket, notice and scene ramps share segment, which clamps and eases, while the cashier amounts
 * come from the header's tap and price tables.
 */
#include "features/auth/application/auth_motion.h"

#include <algorithm>
#include <cmath>

namespace auth_motion {

QString frameLayout(double width, bool hasSide) {
  if (hasSide && width >= 960) return QStringLiteral("twoPane");
  if (width >= 600) return QStringLiteral("card");
  return QStringLiteral("phone");
}

double easeOutCubic(double x) {
  const double c = std::clamp(x, 0.0, 1.0);
  return 1.0 - std::pow(1.0 - c, 3.0);
}

double segment(double t, double start, double end) {
  // An empty or reversed span becomes a step at end, which also keeps zero out of the divisor
  // below.
  if (end <= start) return t >= end ? 1.0 : 0.0;
  return easeOutCubic((t - start) / (end - start));
}

double creatingStepProgress(double v, int index) { return std::clamp(3.0 * v - index, 0.0, 1.0); }

// The tolerance keeps the tick on its millisecond whatever the rounding of v.
bool creatingStepDone(double v, int index) { return 3.0 * v >= index + 0.85 - 1e-9; }

double scanFrameSide(double width, double height) {
  return std::clamp(std::min(0.56 * width, 0.62 * height), 140.0, 260.0);
}

namespace cashier {

namespace {
constexpr double kReaction = 0.03;
constexpr double kLineDelay = 0.03;
constexpr double kLineLength = 0.05;
// 120 ms of the 7600 ms loop.
constexpr double kPressLength = 120.0 / 7600.0;
}  // namespace

double tapStrength(double t, int product) {
  double strength = 0;
  // Taking the maximum lets a product be tapped more than once; a product without a tap stays at
  // 0.
  for (const Tap& tap : kTaps)
    if (tap.product == product) strength = std::max(strength, 1.0 - std::abs(t - tap.at) / kReaction);
  return std::clamp(strength, 0.0, 1.0);
}

double lineProgress(double t, int line) {
  // The line indexes kTaps unchecked, so it must be 0 to 2.
  const double start = kTaps[line].at + kLineDelay;
  return segment(t, start, start + kLineLength);
}

int lineAmount(int line) { return kPrices[kTaps[line].product] * kTaps[line].quantity; }

int total(double t) {
  int sum = 0;
  for (int i = 0; i < 3; ++i)
    if (t >= kTaps[i].at + kLineDelay) sum += lineAmount(i);
  return sum;
}

double payScale(double t) {
  if (t < 0.46 || t >= 0.52) return 1.0;
  // The press bottoms out near 0.476 and holds until 0.52, when paid turns true.
  return 1.0 - 0.06 * std::min(1.0, (t - 0.46) / kPressLength);
}

bool paid(double t) { return t >= 0.52; }

bool printerBusy(double t) { return t >= 0.54 && t < 0.76; }

double ticketProgress(double t) { return segment(t, 0.54, 0.76); }

double noticeOpacity(double t) { return segment(t, 0.78, 0.83); }

double noticeRise(double t) { return segment(t, 0.78, 0.84); }

double sceneOpacity(double t) { return 1.0 - segment(t, 0.94, 1.0); }

}  // namespace cashier

}  // namespace auth_motion
