/*
 * Maps a width to its size class; each bound belongs to the class above, so 600 is medium and 1024
 * expanded.
 */
#include "core/theme/tv_breakpoint.h"

TvBreakpointClass tvBreakpointOf(double width) {
  if (width < 600) return TvBreakpointClass::compact;
  if (width < 1024) return TvBreakpointClass::medium;
  return TvBreakpointClass::expanded;
}
