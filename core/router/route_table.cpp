/*
 * Builds the application's route list once and resolves locations against it. matchRoute() strips
 * the fragment, separates the query, splits and decodes the path, then walks the table until a
 * pattern fits segment by segment; the chosen route's own function finally turns the match into
 * page arguments. Gates and transitions are only carried along as data and not enforced here. The
 * table is shared and constant, and its order matters where a literal segment competes with a
 * parameter.
 */
#include "core/router/route_table.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace {

// A value of another type becomes an invalid QVariant rather than being converted to text.
QVariant textOrNull(const QVariant& v) { return v.typeId() == QMetaType::QString ? v : QVariant(); }

RouteGate permission(const char* name) { return {GateKind::permission, QString::fromLatin1(name), false}; }
// The flag is chosen per route: below, the home and stock sections pass true and the frame pages
// behind a wall pass false.
RouteGate wall(const char* name, bool withdrawnWhileHidden) {
  return {GateKind::accessWall, QString::fromLatin1(name), withdrawnWhileHidden};
}

// The settings pages that change what the shop's devices share (payment methods, taxes, the
// shop and account, the documents' identity, the employees and their PINs) sit behind the
// settings permission like the hub that lists them, so that no other way in skips it. The
// printer pages stay open: the till sends a cashier there when the drawer has no printer.
RouteGate settingsGate() { return permission("settings"); }

using Args = std::function<QVariantMap(const RouteMatch&)>;

Args none() {
  return [](const RouteMatch&) { return QVariantMap{}; };
}
// Hands one path parameter to the page under another name: with "id" and "productId",
// "/product/42" gives productId "42". The names are captured as QString copies, since the returned
// function outlives this call.
Args param(const char* param, const char* argument) {
  const QString p = QString::fromLatin1(param);
  const QString a = QString::fromLatin1(argument);
  return [p, a](const RouteMatch& m) { return QVariantMap{{a, m.params.value(p)}}; };
}
Args fixed(QVariantMap values) {
  return [values](const RouteMatch&) { return values; };
}

// Order is part of the behaviour: "/product/new" and "/bon/new" must stay ahead of "/product/:id"
// and "/bon/:id", or "new" would be taken for an id. Patterns with different segment counts never
// compete, so "/product/:id/edit" is free of this rule.
std::vector<RouteDef> buildTable() {
  std::vector<RouteDef> t;
  auto top = [&](const char* pattern, const char* page, RouteTransition transition, Args args = none()) {
    t.push_back({QString::fromLatin1(pattern),
                 QString::fromLatin1(page),
                 {},
                 transition,
                 RoutePlace::top,
                 -1,
                 std::move(args)});
  };
  auto frame = [&](const char* pattern, const char* page, RouteGate gate = {}, Args args = none()) {
    t.push_back({QString::fromLatin1(pattern), QString::fromLatin1(page), std::move(gate), RouteTransition::default_,
                 RoutePlace::frame, -1, std::move(args)});
  };
  // Stores the section's number, which the router uses as an index into its section histories; top
  // and frame routes keep -1 there.
  auto section = [&](const char* pattern, const char* page, HomeSection s, RouteGate gate = {}) {
    t.push_back({QString::fromLatin1(pattern), QString::fromLatin1(page), std::move(gate), RouteTransition::none,
                 RoutePlace::section, int(s), none()});
  };

  top("/splash", "SplashPage", RouteTransition::none);
  top("/display", "CustomerDisplayPage", RouteTransition::fade);
  top("/kitchen", "KdsPage", RouteTransition::fade);
  top("/language", "LanguageStepPage", RouteTransition::fade);
  top("/welcome", "WelcomePage", RouteTransition::fade);
  top("/login", "LoginPage", RouteTransition::fade, [](const RouteMatch& m) {
    return QVariantMap{{QStringLiteral("notice"), textOrNull(m.extra)}};
  });
  top("/signup", "SignupPage", RouteTransition::default_);
  top("/forgot-password", "ForgotPasswordPage", RouteTransition::default_);

  frame("/product/new", "ProductFormPage", permission("products"), [](const RouteMatch& m) {
    return QVariantMap{{QStringLiteral("initialBarcode"), textOrNull(m.extra)}};
  });
  frame("/product/:id", "ProductDetailPage", wall("stock", false), param("id", "productId"));
  frame("/product/:id/edit", "ProductFormPage", permission("products"), param("id", "productId"));
  frame("/bon/new", "DocumentFormPage", permission("stockDocuments"), [](const RouteMatch& m) {
    const QString product = m.query.value(QStringLiteral("product"));
    // The page receives both keys in any case: an unknown or missing type as an empty string, a
    // missing product as a null value.
    return QVariantMap{{QStringLiteral("type"), stockDocumentTypeOrNone(m.query.value(QStringLiteral("type")))},
                       {QStringLiteral("productId"), product.isEmpty() ? QVariant() : QVariant(product)}};
  });
  frame("/bon/:id", "DocumentDetailPage", wall("stock", false), param("id", "documentId"));
  frame("/bon/:id/edit", "DocumentFormPage", permission("stockDocuments"), param("id", "documentId"));
  frame("/depots", "DepotsPage", wall("stock", false));
  frame("/shop", "ShopPage");
  frame("/sale/:id", "SaleDetailPage", {}, [](const RouteMatch& m) {
    // done is true for exactly "1"; "?done=true" or no query gives false.
    return QVariantMap{{QStringLiteral("saleId"), m.params.value(QStringLiteral("id"))},
                       {QStringLiteral("done"), m.query.value(QStringLiteral("done")) == QLatin1String("1")}};
  });
  frame("/customers", "CustomersPage");
  frame("/customers/:id", "CustomerDetailPage", {}, param("id", "customerId"));
  frame("/pos/end-of-day", "EndOfDayPage");
  frame("/pos/z/:id", "EndOfDayPage", {}, param("id", "closingId"));
  frame("/settings/sellers", "EmployeesPage", settingsGate());
  frame("/reports", "ReportsPage", permission("reports"));
  frame("/reports/:kind", "ReportPage", permission("reports"), [](const RouteMatch& m) {
    return QVariantMap{{QStringLiteral("kind"), reportKindOrDaily(m.params.value(QStringLiteral("kind")))}};
  });
  frame("/suppliers", "SuppliersPage", permission("suppliers"));
  frame("/suppliers/:id", "SupplierDetailPage", permission("suppliers"), param("id", "supplierId"));
  frame("/settings", "SettingsHubPage", permission("settings"));
  frame("/settings/shop", "SettingsPage", settingsGate());
  frame("/tables", "TablesPage");
  frame("/tables/setup", "TablesSetupPage");
  frame("/settings/restaurant", "RestaurantSettingsPage");
  frame("/settings/registers", "RegistersPage", permission("settings"));
  frame("/settings/restaurant/kds", "KdsSettingsPage", permission("settings"));
  frame("/settings/restaurant/station/:id", "StationPage", {}, param("id", "stationId"));
  // One page serves three routes: here label is false and a station is given, while the two
  // printer routes further down set label alone.
  frame("/settings/restaurant/station/:id/printer", "PrinterSettingsPage", {}, [](const RouteMatch& m) {
    return QVariantMap{{QStringLiteral("label"), false},
                       {QStringLiteral("stationId"), m.params.value(QStringLiteral("id"))},
                       {QStringLiteral("stationName"), textOrNull(m.extra)}};
  });
  frame("/options", "OptionGroupsPage", wall("stock", false), fixed({{QStringLiteral("asPage"), true}}));
  frame("/categories", "CategoriesPage", wall("stock", false),
        fixed({{QStringLiteral("asPage"), true}, {QStringLiteral("showTitle"), true}}));
  frame("/expenses", "ExpensesPage", permission("expenses"));
  frame("/catalogue", "CataloguePage", permission("catalogue"));
  frame("/catalogue/products", "CatalogueProductsPage", permission("catalogue"));
  frame("/online-orders", "OnlineOrdersPage", permission("onlineOrders"));
  frame("/online-orders/:id", "OnlineOrderPage", permission("onlineOrders"), param("id", "orderId"));
  frame("/contact", "ContactPage");
  frame("/invoices", "InvoicesPage", permission("invoices"));
  frame("/invoices/:id", "InvoiceDetailPage", permission("invoices"), param("id", "invoiceId"));
  frame("/settings/documents", "DocumentSettingsPage", settingsGate());
  frame("/about", "AboutPage");
  frame("/policies", "PoliciesPage");
  frame("/settings/label-printer", "PrinterSettingsPage", {}, fixed({{QStringLiteral("label"), true}}));
  frame("/settings/printer", "PrinterSettingsPage", {}, fixed({{QStringLiteral("label"), false}}));
  frame("/settings/sheet-printer", "SheetPrinterPage");
  frame("/settings/ticket", "TicketSettingsPage");
  frame("/settings/appearance", "AppearancePage");
  frame("/settings/display", "DisplaySettingsPage", permission("settings"));
  frame("/settings/payment-methods", "PaymentMethodsPage", settingsGate());
  frame("/settings/tax", "TaxSettingsPage", settingsGate());

  section("/home", "DashboardPage", HomeSection::home, wall("home", true));
  section("/pos", "PosPage", HomeSection::pos, {GateKind::register_, {}, false});
  section("/stock", "StockPage", HomeSection::stock, wall("stock", true));
  section("/sales", "SalesPage", HomeSection::sales);
  section("/more", "MorePage", HomeSection::more);
  return t;
}

// Skipping empty parts makes "/login/" and "//login" equal to "/login".
QStringList segments(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

}  // namespace

// Built on the first call and kept until the program ends. Matches point into it, so its elements
// must not move or change while they exist.
const std::vector<RouteDef>& routeTable() {
  static const std::vector<RouteDef> table = buildTable();
  return table;
}

// Without a "#" indexOf() gives -1, and left() with a negative length returns the whole string, so
// that cut needs no test of its own. "/sale/abc?done=1#x" ends as path "/sale/abc" and query
// "done=1".
std::optional<RouteMatch> matchRoute(const QString& location, const QVariant& extra) {
  // A "#" that is not encoded starts the fragment, which no route reads.
  QString path = location.left(location.indexOf(QLatin1Char('#')));
  QString queryText;
  const qsizetype q = path.indexOf(QLatin1Char('?'));
  if (q >= 0) {
    queryText = path.mid(q + 1);
    path.truncate(q);
  }
  // Covers an empty location and one made of a query or fragment alone. "//" is not caught here:
  // it has no segments and therefore matches no route.
  if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/splash");

  // Split first, then decode, so that an encoded "/" or "?" inside an id stays part of it.
  const QStringList raw = segments(path);
  QStringList decoded;
  for (const QString& s : raw) decoded << QUrl::fromPercentEncoding(s.toUtf8());

  for (const RouteDef& route : routeTable()) {
    const QStringList pattern = segments(route.pattern);
    // Equal counts keep the indexed loop in range for both lists, and mean that a parameter stands
    // for exactly one segment.
    if (pattern.size() != decoded.size()) continue;
    // Fresh for each route, so parameters collected before a mismatch do not leak into the next
    // candidate.
    QMap<QString, QString> params;
    bool fits = true;
    for (qsizetype i = 0; i < pattern.size() && fits; ++i) {
      if (pattern[i].startsWith(QLatin1Char(':')))
        params.insert(pattern[i].mid(1), decoded[i]);
      else
        fits = pattern[i] == decoded[i];
    }
    if (!fits) continue;
    RouteMatch match;
    match.route = &route;
    // Rebuilt from the decoded segments, so doubled or trailing slashes are gone. "/sale/a%2Fb"
    // reads "/sale/a/b" here, while params still holds the id "a/b" whole.
    match.path = QLatin1Char('/') + decoded.join(QLatin1Char('/'));
    match.params = params;
    const QUrlQuery query(queryText);
    // The first value wins for a repeated key: "?type=exit&type=entry" keeps "exit".
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
      if (!match.query.contains(key)) match.query.insert(key, value);
    match.extra = extra;
    // Comes last because the function reads params, query and extra from the match.
    match.arguments = route.arguments ? route.arguments(match) : QVariantMap{};
    return match;
  }
  return std::nullopt;
}

// The comparison is case-sensitive, so "Tax" also falls back to "daily".
QString reportKindOrDaily(const QString& name) {
  static const QStringList kinds{QStringLiteral("daily"),     QStringLiteral("payments"),  QStringLiteral("products"),
                                 QStringLiteral("employees"), QStringLiteral("customers"), QStringLiteral("suppliers"),
                                 QStringLiteral("inventory"), QStringLiteral("tax"),       QStringLiteral("expenses"),
                                 QStringLiteral("profit")};
  return kinds.contains(name) ? name : QStringLiteral("daily");
}

// There is no default as for the report kinds: "Exit", with its capital, gives an empty string
// just like a missing type.
QString stockDocumentTypeOrNone(const QString& name) {
  static const QStringList types{QStringLiteral("entry"), QStringLiteral("exit"), QStringLiteral("delivery"),
                                 QStringLiteral("transfer")};
  return types.contains(name) ? name : QString();
}
