#pragma once

// The stock page's three short edits that need no product form: the bulk change of sale prices
// and VAT of several products, the correction of one product's stock to a counted quantity, and
// the change of one product's sale price. Each asks for its permission (a manager's PIN when the
// current employee lacks it), asks its question, writes through CatalogRepository and tells the
// result in a done notice. After every wait an edit stops quietly when its screen has gone; a
// write already started completes.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

#include "core/container/service_container.h"
#include "features/employees/domain/employee_model.h"
#include "features/stock/domain/product_models.h"

// How an edit talks to its screen.
struct ScreenAsk {
  // True when the permission may be used for this action.
  std::function<QCoro::Task<bool>(Permission)> permission;
  // A question of the screen: "bulkEdit" {count} answers {percent, tax} or null; "number"
  // {initial, label, title, help} answers the typed text or null; "deleteProducts" {count}
  // answers true or false; "category" {} answers null (dismissed), "" (no category) or an id.
  std::function<QCoro::Task<QVariant>(QString kind, QVariantMap params)> prompt;
  // Whether the screen is still shown.
  std::function<bool()> shown;
  // A notice {text, tone ("done" or "problem"), persist, actionLabel, actionLocation}.
  std::function<void(QVariantMap)> notice;
};

// Bulk price and VAT change of the products (and of the variants of the parents among them);
// true when the sheet was applied.
QCoro::Task<bool> showBulkEditSheet(ServiceContainer& ref, ScreenAsk ask, QStringList ids, QString language);
// Corrects the row's stock in the products tab's depot (else the default one).
QCoro::Task<void> quickCorrectStock(ServiceContainer& ref, ScreenAsk ask, ProductWithStock row, QString language);
// Changes the row's sale price.
QCoro::Task<void> quickEditPrice(ServiceContainer& ref, ScreenAsk ask, ProductWithStock row, QString language);

// A done notice of that text.
QVariantMap doneNotice(const QString& text);
