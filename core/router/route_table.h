#pragma once

// The navigation vocabulary: every path of the application, the page it shows with the
// page's arguments, the gate that guards it and how it appears. The views map page names to
// their QML components; this part is plain data and matching, tested headless.

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <vector>

enum class RouteTransition { none, fade, default_ };

enum class GateKind { none, permission, accessWall, register_ };

struct RouteGate {
  GateKind kind = GateKind::none;
  QString permission;
  // AccessWall only: the unlock is withdrawn while the page is hidden (else kept).
  bool withdrawnWhileHidden = false;
};

// Where a page lives: outside the desktop frame, inside it, or as a section of the home shell.
enum class RoutePlace { top, frame, section };

// The five sections of the home shell, in order.
enum class HomeSection { home, pos, stock, sales, more };
inline constexpr int kHomeSectionCount = 5;

struct RouteMatch;

struct RouteDef {
  QString pattern;  // "/product/:id/edit"
  QString page;     // "ProductFormPage"
  RouteGate gate;
  RouteTransition transition = RouteTransition::default_;
  RoutePlace place = RoutePlace::frame;
  int section = -1;  // HomeSection of a section route
  // The page's arguments from the match (path parameters, query, extra value).
  std::function<QVariantMap(const RouteMatch&)> arguments;
};

struct RouteMatch {
  const RouteDef* route = nullptr;
  QString path;                   // the location without its query, decoded
  QMap<QString, QString> params;  // path parameters, decoded
  QMap<QString, QString> query;   // query parameters, decoded
  QVariant extra;                 // the navigation's extra value
  QVariantMap arguments;          // what the page is built with
};

// Every route, in matching order: the first whose pattern fits a path wins.
const std::vector<RouteDef>& routeTable();

// The route of a location ("/sale/abc?done=1"); nothing when no route fits ("/" counts as
// "/splash"). Path segments and query values are percent-decoded after splitting; a fragment
// ("#…") is dropped.
std::optional<RouteMatch> matchRoute(const QString& location, const QVariant& extra = {});

// The report kinds by name; an unknown name is "daily".
QString reportKindOrDaily(const QString& name);

// The stock document kinds by name; empty for a missing or unknown name.
QString stockDocumentTypeOrNone(const QString& name);
