#pragma once

// What the screens watch of sales for the signed-in account: one sale, its refunds, the sales
// list with its filters, today's totals of sales and of deliveries, the store's outstanding
// customer debt, and the payment methods, with the seeding of the default methods.
//
// Everything scoped by account shows its empty value while nobody is signed in and runs no
// query then. The families are made per call and live as long as their holder keeps them.

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/auth/application/signed_in.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_queries.h"

class AppLocalizations;

// The signed-in account's sale; none for another account's id and while nobody is signed in.
std::unique_ptr<LiveQuery<std::optional<SaleView>>> saleProvider(ServiceContainer& c, QString saleId);
std::unique_ptr<LiveQuery<std::vector<SaleRefund>>> saleRefundsProvider(ServiceContainer& c, QString saleId);
// watchSales of the signed-in user's store with those filters.
std::unique_ptr<SignedInList<SaleListItem>> salesQueryProvider(ServiceContainer& c, SalesQuery query);

// The latest 30 sales of any status.
extern const Provider<SignedInList<SaleListItem>> salesListProvider;
// The store's totals of today's window, moved on at each local midnight.
extern const Provider<SignedInValue<SalesTotals>> posTotalsTodayProvider;
extern const Provider<SignedInValue<SalesTotals>> deliveryTotalsTodayProvider;
extern const Provider<SignedInValue<qint64>> customerDebtsProvider;

// The signed-in tenant's active methods, and all of them for the settings page.
extern const Provider<SignedInList<PaymentMethod>> paymentMethodsProvider;
extern const Provider<SignedInList<PaymentMethod>> allPaymentMethodsProvider;

// The default method names of the catalogue: the given language's and every language's.
DefaultMethodNames defaultMethodNames(const AppLocalizations& current);

// Seeds or renames the default methods of the signed-in tenant in the catalogue's language;
// nothing while nobody is signed in. The till starts it without waiting (runDetached).
QCoro::Task<void> ensurePaymentMethods(ServiceContainer& ref, const AppLocalizations& localizations);
