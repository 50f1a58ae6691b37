/*
 * Turns one order into ready-to-show texts. orderCard gathers the map and calls orderWhen and
 * orderStatusLabel for two of its entries; nothing is kept between calls. The current time and the
 * language come in as arguments, so equal input gives equal texts.
 */
#include "features/catalogue/application/order_texts.h"

#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "l10n/app_localizations.h"

QString orderWhen(const QDateTime& time, const QDateTime& now, const QString& language) {
  const QString clock = time.toString(QStringLiteral("HH:mm"));
  if (time.date() == now.date()) return clock;
  // For an order of another day at 09:05 the result is the day and month, then " · 09:05".
  return TvDates::dayMonth(time, language) + QStringLiteral(" · ") + clock;
}

QString orderStatusLabel(const AppLocalizations& l, OnlineOrderStatus status) {
  switch (status) {
    case OnlineOrderStatus::fresh:
      return l.orderStatusNew();
    case OnlineOrderStatus::accepted:
      return l.orderStatusAccepted();
    case OnlineOrderStatus::done:
      return l.orderStatusDone();
    case OnlineOrderStatus::cancelled:
      return l.orderStatusCancelled();
  }
  // Reached only by a value outside the enum, which reads as a new order, just as wireName answers
  // "new" for it.
  return l.orderStatusNew();
}

QVariantMap orderCard(const OnlineOrder& order, const AppLocalizations& l, const MoneyFormatter& money,
                      const QDateTime& now, const QString& language) {
  const QString by = order.delivery ? l.orderByDelivery() : l.orderByPickup();
  // The card carries the status twice: the wire name stays the same in every language, the label
  // is for reading.
  return QVariantMap{
      {QStringLiteral("id"), order.id},
      {QStringLiteral("route"), Routes::onlineOrder(order.id)},
      {QStringLiteral("title"), l.onlineOrderNumber(order.number)},
      {QStringLiteral("status"), wireName(order.status)},
      {QStringLiteral("statusLabel"), orderStatusLabel(l, order.status)},
      {QStringLiteral("name"), order.name},
      {QStringLiteral("subtitle"), orderWhen(order.createdAt, now, language) + QStringLiteral(" · ") + by},
      {QStringLiteral("total"), money.format(order.total)}};
}
