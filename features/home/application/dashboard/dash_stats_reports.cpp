#include "features/home/application/dashboard/dash_stats.h"

DashReportLists dashReportLists(Db&, const DashStatsRequest&) { return {}; }
