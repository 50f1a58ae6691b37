#include "shared/widgets/tv_motion.h"

#include <algorithm>
#include <array>

void TvMotion::setReduced(bool reduced) {
  if (reduced == reduced_) return;
  reduced_ = reduced;
  emit reducedChanged();
}

int TvMotion::staggerMs(int index) {
  static constexpr std::array<int, 8> kDelays{0, 50, 90, 120, 145, 165, 180, 190};
  return kDelays[std::clamp(index, 0, int(kDelays.size()) - 1)];
}
