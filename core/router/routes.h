#pragma once

// Builders of the paths that screens navigate to. Every id and query value is
// percent-encoded: ids can come from the cloud, and must not change what a path means.

#include <QtCore/QString>

#include <optional>

namespace Routes {

QString onlineOrder(const QString& id);
// type is a stock document kind name ("entry", "exit", "delivery", "transfer").
QString documentNew(const QString& type, const std::optional<QString>& productId = std::nullopt);
QString documentDetail(const QString& id);
QString documentEdit(const QString& id);
QString productDetail(const QString& id);
QString productEdit(const QString& id);
QString saleDetail(const QString& id);
// The sale ticket opened right after its payment ("?done=1": the thanks and the next sale).
QString saleDone(const QString& id);
QString customerDetail(const QString& id);
QString supplierDetail(const QString& id);
// A closed day's Z report.
QString zReport(const QString& id);
QString invoice(const QString& id);
QString station(const QString& id);
QString stationPrinter(const QString& id);
// A report by its kind's name ("daily", "profit", …).
QString report(const QString& kind);

}  // namespace Routes
