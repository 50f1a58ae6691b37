#pragma once

// The timings of the signed-out screens as functions of the animation's value, so that the
// views only drive a clock and the sequences are tested without drawing.

#include <QtCore/QString>

namespace auth_motion {

// The frame of the sign-in pages by window width: "twoPane" (a page with an illustration, from
// 960), "card" (from 600), else "phone".
QString frameLayout(double width, bool hasSide);

// The cubic ease-out of Material motion, 1 - (1 - x)^3, x held in 0..1.
double easeOutCubic(double x);
// The position inside (start, end) as a fraction held in 0..1, eased out.
double segment(double t, double start, double end);

// Shop creation, v going 0 to 1 over 2.4 s: step i fades in over its third of the run and is
// ticked from 85 % of it.
double creatingStepProgress(double v, int index);
bool creatingStepDone(double v, int index);

// The welcome page's scanner frame: the smaller of 56 % of the width and 62 % of the height,
// held between 140 and 260.
double scanFrameSide(double width, double height);

// The cashier scene at the fraction t of its 7.6 s loop.
namespace cashier {
constexpr double kFrozenAt = 0.86;
// The three taps: the product's place in the grid, the moment and the quantity.
struct Tap {
  int product;
  double at;
  int quantity;
};
inline constexpr int kPrices[6] = {12, 8, 15, 4, 9, 6};
inline constexpr Tap kTaps[3] = {{0, 0.08, 2}, {2, 0.20, 1}, {3, 0.32, 3}};

// How strongly a tile reacts to its tap (0..1, linear within 0.03 of the moment).
double tapStrength(double t, int product);
// The appearance of cart line i (0..1).
double lineProgress(double t, int line);
int lineAmount(int line);
// The sum of the lines that have begun to appear.
int total(double t);
// The pay button's scale while pressed (0.94 at the bottom) and whether the sale is paid.
double payScale(double t);
bool paid(double t);
bool printerBusy(double t);
// The ticket's rise out of the printer (0..1).
double ticketProgress(double t);
// The "+51" notice: opacity and rise (0..1 each).
double noticeOpacity(double t);
double noticeRise(double t);
// The whole scene's opacity (it fades out at the end of the loop).
double sceneOpacity(double t);
}  // namespace cashier

}  // namespace auth_motion
