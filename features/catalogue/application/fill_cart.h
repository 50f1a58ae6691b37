#pragma once

// An online order handed over to the till: its lines into the cart, its customer and note into
// the ticket's extras. The sale is then completed at the till as any other.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>

#include "features/catalogue/domain/catalogue_model.h"

class AppDatabase;
class CartController;
class CartExtrasController;

// Adds the order's lines to the cart (a line whose product this device lacks becomes a free
// amount at the line's total), replaces the extras with the order's customer (the first
// active customer of the tenant with that phone, normalised or as typed) and a note that
// starts with `label`; answers the names of the lines the stock could not cover, which were
// left out.
QCoro::Task<QStringList> fillCart(std::shared_ptr<AppDatabase> db, std::shared_ptr<CartController> cart,
                                  std::shared_ptr<CartExtrasController> extras, QString tenantId, OnlineOrder order,
                                  QString label);

// The text between U+2068 and U+2069, so that a phone or an address keeps its own direction
// inside right-to-left text.
QString isolated(const QString& text);
