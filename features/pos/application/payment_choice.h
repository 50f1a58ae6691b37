#pragma once

// The payment methods a sheet offers for money that leaves or enters the till outside a sale
// (a supplier payment, an expense, a debt collection): the signed-in account's active methods
// in their order, credit left out; the one chosen is the one tapped last, else the first.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"

std::vector<PaymentMethod> offeredPaymentMethods(ServiceContainer* ref);
// The offered method of that id, else the first offered; none when nothing is offered.
std::optional<PaymentMethod> chosenPaymentMethod(const std::vector<PaymentMethod>& offered, const QString& chosenId);
// {id, name, chosen} per offered method, for the sheet's chips.
QVariantList paymentMethodChips(const std::vector<PaymentMethod>& offered, const QString& chosenId);
