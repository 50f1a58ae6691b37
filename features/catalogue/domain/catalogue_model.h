#pragma once

// The online catalogue as the cloud service keeps it: its settings, the orders placed on it and
// their states, with their wire form. A reply that lacks a required key or holds a value of the
// wrong kind fails with CloudReplyError (not a CloudException: callers that catch the
// service's failures let it through).

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

struct CatalogueSettings {
  // Prefix of the public address; the slug follows it.
  QString base;
  std::optional<QString> slug;
  bool enabled = false;
  bool orders = true;
  bool delivery = false;
  QString intro;
  QString phone;
  // Orders waiting for an answer, as the service counts them; read, never written.
  qint64 newOrders = 0;

  // The maker's public catalogue address: the web site followed by "/c/".
  static QString defaultBase();

  // base + slug; nothing without a slug.
  std::optional<QString> url() const;
  // "base", "slug" (only with one), "enabled", "orders", "delivery", "intro", "phone".
  Json toJson() const;
  static CatalogueSettings fromJson(const Json& object);
  // base and newOrders are kept from this.
  CatalogueSettings copyWith(bool delivery, bool enabled, QString intro, bool orders, QString phone,
                             std::optional<QString> slug) const;

  // 3 to 40 of a-z, 0-9 and "-", starting and ending with a letter or digit, never "--".
  static bool validSlug(const QString& text);
  // A slug made from a shop name; always valid.
  static QString suggest(const QString& name);

  bool operator==(const CatalogueSettings&) const = default;
};

enum class OnlineOrderStatus { fresh, accepted, done, cancelled };

QString wireName(OnlineOrderStatus status);
// Any other value (absent, unknown, not a text) is fresh.
OnlineOrderStatus parseOnlineOrderStatus(const Json& value);
// Fresh and accepted orders are open; done and cancelled ones closed.
bool isOpen(OnlineOrderStatus status);

struct OnlineOrderOption {
  QString name;
  qint64 price = 0;
  bool operator==(const OnlineOrderOption&) const = default;
};

struct OnlineOrderLine {
  // The id of the local products row.
  QString productId;
  QString name;
  std::optional<QString> nameAr;
  // Thousandths.
  qint64 qty = 1000;
  // Centimes, taxes included.
  qint64 price = 0;
  qint64 total = 0;
  std::optional<QString> image;
  std::vector<OnlineOrderOption> options;

  static OnlineOrderLine fromJson(const Json& object);
  bool operator==(const OnlineOrderLine&) const = default;
};

struct OnlineOrder {
  QString id;
  qint64 number = 0;
  QString name;
  QString phone;
  bool delivery = false;
  std::optional<QString> address;
  std::optional<QString> note;
  std::optional<QString> handledBy;
  std::vector<OnlineOrderLine> lines;
  qint64 total = 0;
  OnlineOrderStatus status = OnlineOrderStatus::fresh;
  // Local time.
  QDateTime createdAt;

  static OnlineOrder fromJson(const Json& object);
  bool operator==(const OnlineOrder&) const = default;
};

// One page of orders, newest first.
struct OnlineOrdersPage {
  bool more = false;
  qint64 newOrders = 0;
  std::vector<OnlineOrder> orders;

  static OnlineOrdersPage fromJson(const Json& object);
};

// The service's answer to a status change.
struct OnlineOrderStatusAnswer {
  // False: another device answered first; order is as the service holds it.
  bool changed = false;
  qint64 newOrders = 0;
  OnlineOrder order;

  static OnlineOrderStatusAnswer fromJson(const Json& object);
};
