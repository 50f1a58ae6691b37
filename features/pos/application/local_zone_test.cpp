// The sales engine's tests read local time in a zone with daylight saving time, whatever zone
// the machine and the test runner give: midnights, the days of 23 and 25 hours and times
// written without a zone all depend on it. Set before main, so before Qt reads the zone.

#include <QtCore/QtGlobal>

#include <ctime>

namespace {

const bool zoneSet = [] {
  qputenv("TZ", "Europe/Paris");
  tzset();
  return true;
}();

}  // namespace
