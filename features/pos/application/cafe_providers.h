#pragma once

// What the café screens watch: the signed-in store's dining tables and its open orders, each
// an empty list while nobody is signed in and started again for another account; and the
// label of a new takeaway order.

#include <QtCore/QString>

#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/domain/cafe_models.h"

class AppLocalizations;

extern const Provider<SignedInList<DiningTable>> diningTablesProvider;
extern const Provider<SignedInList<OpenOrder>> openOrdersProvider;

// The label of a new takeaway order in the catalogue's language: the smallest number that no
// open takeaway order carries in its label, in whichever language that label was made.
QString nextTakeawayLabel(const std::vector<OpenOrder>& open, const AppLocalizations& localizations);
