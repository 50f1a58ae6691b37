#pragma once

// What the end-of-day page watches: the open period of its scope and the scope's closings.
// The scope is the signed-in user's store and the active register (none outside the
// multi-register mode); both values start again, from nothing, when the account or the active
// register changes.

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/domain/day_report_models.h"

// The open period (since, report). While nobody is signed in it stays the empty OpenPeriod
// without loading: no period is shown.
extern const Provider<SignedInValue<OpenPeriod>> openPeriodProvider;
// The scope's closings, latest first; an empty list while nobody is signed in.
extern const Provider<SignedInValue<std::vector<DayClosure>>> closuresProvider;
