/*
 * Joins fixed path pieces with percent-encoded values into the locations that matchRoute later
 * takes apart. Each inserted value goes through encoded(), while the separators around it are
 * added as plain text, so only those separators shape the path.
 */
#include "core/router/routes.h"

#include <QtCore/QUrl>

namespace {

// Escapes all but letters, digits and "-._~", working on UTF-8 bytes: "ü&1" becomes %C3%BC%261.
// The result is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

namespace Routes {

QString onlineOrder(const QString& id) { return QStringLiteral("/online-orders/") + encoded(id); }

QString documentNew(const QString& type, const std::optional<QString>& productId) {
  QString path = QStringLiteral("/bon/new?type=") + encoded(type);
  // Without a product the parameter is left out; an empty but present one still adds "&product=".
  if (productId) path += QStringLiteral("&product=") + encoded(*productId);
  return path;
}

QString documentDetail(const QString& id) { return QStringLiteral("/bon/") + encoded(id); }
QString documentEdit(const QString& id) { return QStringLiteral("/bon/") + encoded(id) + QStringLiteral("/edit"); }
QString productDetail(const QString& id) { return QStringLiteral("/product/") + encoded(id); }
QString productEdit(const QString& id) { return QStringLiteral("/product/") + encoded(id) + QStringLiteral("/edit"); }
QString saleDetail(const QString& id) { return QStringLiteral("/sale/") + encoded(id); }
// Added after the id is encoded, so this "?" starts the query while one inside the id stays
// escaped.
QString saleDone(const QString& id) { return saleDetail(id) + QStringLiteral("?done=1"); }
QString customerDetail(const QString& id) { return QStringLiteral("/customers/") + encoded(id); }
QString report(const QString& kind) { return QStringLiteral("/reports/") + encoded(kind); }
QString supplierDetail(const QString& id) { return QStringLiteral("/suppliers/") + encoded(id); }
QString zReport(const QString& id) { return QStringLiteral("/pos/z/") + encoded(id); }
QString invoice(const QString& id) { return QStringLiteral("/invoices/") + encoded(id); }
QString station(const QString& id) { return QStringLiteral("/settings/restaurant/station/") + encoded(id); }
QString stationPrinter(const QString& id) {
  return QStringLiteral("/settings/restaurant/station/") + encoded(id) + QStringLiteral("/printer");
}

}  // namespace Routes
