/*
 * Checks the colour conversions on fixed ARGB values, then drives ColorDialogState in the order a
 * dialog would: start() with a colour, move a slider, read result(). The tests share no state.
 */
#include "features/stock/application/product_form/color_mix.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorMixTest, ColoursGoToHslAndBack) {
  for (const quint32 argb : {0xFF1359A8u, 0xFF0E7C86u, 0xFF2E7D4Fu, 0xFF7A6A12u, 0xFFB0621Bu, 0xFFB04A3Au, 0xFFA63E6Bu,
                             0xFF7448A8u, 0xFF4A5DB5u, 0xFF5B6B7Cu, 0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u}) {
    SCOPED_TRACE(colorText(argb).toStdString());
    // The comparison is exact, so a rounding slip of one step in one channel fails. The last
    // colour is half transparent, to show that alpha survives the trip.
    EXPECT_EQ(argbOf(hslOf(argb)), argb);
  }
  const Hsl red = hslOf(0xFFFF0000);
  EXPECT_DOUBLE_EQ(red.hue, 0);
  EXPECT_DOUBLE_EQ(red.saturation, 1);
  EXPECT_DOUBLE_EQ(red.lightness, 0.5);
  EXPECT_DOUBLE_EQ(hslOf(0xFF0000FF).hue, 240);
  EXPECT_EQ(colorText(0xFF1359A8), "#ff1359a8");
}

TEST(ColorMixTest, TheDialogStartsOnTheFirstSwatchAndGivesItBackUnmoved) {
  ColorDialogState dialog;
  dialog.start(-1.0);
  EXPECT_EQ(dialog.result(), 0xFF1359A8u);
  dialog.start(0xFF7448A8u);
  EXPECT_EQ(dialog.result(), 0xFF7448A8u);
  dialog.setHue(120);
  const Hsl mixed = hslOf(dialog.result());
  // The mix is rounded to 8-bit channels, so its hue is compared with a tolerance.
  EXPECT_NEAR(mixed.hue, 120, 1);
  EXPECT_EQ(dialog.result() >> 24, 0xFFu);
}

TEST(ColorMixTest, LightnessStopsAtItsLimit) {
  ColorDialogState dialog;
  dialog.start(0xFFF0F0F0u);  // lighter than the slider's end
  EXPECT_DOUBLE_EQ(dialog.shownLightness(), ColorDialogState::kMaxLightness);
  // It keeps its lightness while another slider moves…
  dialog.setHue(200);
  EXPECT_GT(hslOf(dialog.result()).lightness, 0.9);
  // …and takes the slider's once it moves.
  dialog.setLightness(0.9);
  // 0.9 was asked for and 0.6 comes out.
  EXPECT_NEAR(hslOf(dialog.result()).lightness, 0.6, 0.01);
  EXPECT_EQ(ColorDialogState::hueStrip().size(), 7);
}

}  // namespace
