/*
 * Turns the state of several providers into the texts, lists and flags that the dashboard page
 * shows. Once a container is attached, every provider signal it listens to ends in one changed
 * signal, after which the getters read the providers afresh; no result is cached here. Getters can
 * be called before that and then give empty or neutral values. User actions travel the other way:
 * they are checked here, passed to the period controller, and come back to the page through its
 * signal. Amounts stay integers in centimes until they are formatted in the current language.
 */
#include "features/home/application/dashboard/dashboard_page_state.h"

#include <QtCore/QLocale>

#include <cmath>

#include "core/container/service_scope.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/router/routes.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/notices.h"
#include "features/pos/application/sale_providers.h"
#include "features/reports/application/chart_math.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Builds a new set of texts on each call, owned by the caller, so methods that need several texts
// keep it in a local.
std::unique_ptr<AppLocalizations> texts(const QString& language) { return lookupAppLocalizations(QLocale(language)); }

}  // namespace

DashboardPageState::DashboardPageState(QObject* parent) : QObject(parent) {}

// Cuts the links while the members still exist. QObject's own destructor would also do it, but
// only after they are destroyed, and a signal arriving in between would call into a half-destroyed
// object.
DashboardPageState::~DashboardPageState() {
  for (const QMetaObject::Connection& link : links_) disconnect(link);
}

void DashboardPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once, to the first container found. A services object set before its container exists
  // does nothing but signal, and a later, different one does not move the page to another
  // container.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void DashboardPageState::attach(ServiceContainer& ref) {
  // A plain pointer with no ownership: the container has to outlive this object, since almost
  // every getter goes through it.
  ref_ = &ref;
  const auto again = [this] { emit changed(); };
  // Holding this reference keeps the shared statistics model alive. It must be set before the
  // links are made, because the first one connects to it.
  stats_ = watchDashStats(ref);
  // Each provider read by a getter whose result can change on its own needs a link here, or the
  // page keeps showing the old text until something else signals.
  links_ = {
      connect(stats_.get(), &DashStatsModel::changed, this, again),
      connect(ref.read(dashPeriodProvider).get(), &DashPeriodController::changed, this, again),
      connect(ref.read(authControllerProvider).get(), &AuthController::changed, this, again),
      connect(ref.read(posTotalsTodayProvider).get(), &SignedInQueryBase::changed, this, again),
      connect(ref.read(deliveryTotalsTodayProvider).get(), &SignedInQueryBase::changed, this, again),
      connect(ref.read(customerDebtsProvider).get(), &SignedInQueryBase::changed, this, again),
      connect(ref.read(salesListProvider).get(), &SignedInQueryBase::changed, this, again),
      connect(ref.read(allProductsProvider).get(), &SignedInWatchBase::changed, this, again),
      connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, again),
      connect(ref.read(noticesProvider).get(), &NoticesController::changed, this, again),
  };
  emit changed();
}

void DashboardPageState::setLanguage(const QString& language) {
  // The check avoids a full re-read of the page when the same language is set again.
  if (language == language_) return;
  language_ = language;
  emit changed();
}

bool DashboardPageState::signedIn() const {
  return ref_ && ref_->get(authControllerProvider).currentUser().has_value();
}

// Empty both before a container is attached and when nobody is signed in.
QString DashboardPageState::storeName() const {
  if (!ref_) return {};
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  return user ? user->storeName : QString();
}

QString DashboardPageState::todayText() const {
  if (!ref_) return {};
  return TvDates::longDay(ref_->get(clockProvider).now(), language_);
}

// Adds products low in stock, unread notices, and one for customer debts however large they are.
// With 3 low products, 2 unread notices and some debt, the badge shows 6. Products about to expire
// are not counted.
int DashboardPageState::badgeCount() const {
  if (!ref_) return 0;
  const StockAlerts alerts =
      StockAlerts::from(ref_->get(allProductsProvider).value(), ref_->get(clockProvider).now().date());
  return int(alerts.lowCount) + (ref_->get(customerDebtsProvider).value() > 0 ? 1 : 0) +
         ref_->get(noticesProvider).unread();
}

int DashboardPageState::spanIndex() const { return ref_ ? int(ref_->get(dashPeriodProvider).value().span()) : 0; }

QString DashboardPageState::periodText() const {
  return ref_ ? ref_->get(dashPeriodProvider).value().label(language_) : QString();
}

QString DashboardPageState::compactPeriodText() const {
  if (!ref_) return {};
  const DashPeriodController& controller = ref_->get(dashPeriodProvider);
  const DashPeriod& period = controller.value();
  // The shorter wording with the word for today is used just for the current day; an earlier day,
  // or any longer span, gets the ordinary label.
  if (period.span() == DashSpan::day && period.isCurrent(controller.now()))
    return texts(language_)->todayLabel() + QStringLiteral(" · ") + TvDates::dayMonth(period.range().start, language_);
  return period.label(language_);
}

// True without a container, which matches shift refusing to step forward from the current period.
bool DashboardPageState::isCurrent() const {
  if (!ref_) return true;
  const DashPeriodController& controller = ref_->get(dashPeriodProvider);
  return controller.value().isCurrent(controller.now());
}

// Identifies the chosen period as span:start:end, the times in seconds. The span is included so
// that a custom range covering the same days as a week still gets its own key.
QString DashboardPageState::periodKey() const {
  if (!ref_) return {};
  const DashPeriod& period = ref_->get(dashPeriodProvider).value();
  const DashRange r = period.range();
  return QString::number(int(period.span())) + QLatin1Char(':') + QString::number(r.start.toSecsSinceEpoch()) +
         QLatin1Char(':') + QString::number(r.end.toSecsSinceEpoch());
}

QDate DashboardPageState::pickerFirstDay() const {
  const QDate today = ref_ ? ref_->get(clockProvider).now().date() : QDate::currentDate();
  // 1 January five years back: on 16 June 2025 the first day offered is 1 January 2020. pickRange
  // enforces the same limit.
  return QDate(today.year() - 5, 1, 1);
}

QDate DashboardPageState::pickerLastDay() const {
  return ref_ ? ref_->get(clockProvider).now().date() : QDate::currentDate();
}

QDate DashboardPageState::pickedFirst() const {
  if (!ref_ || !isCustom()) return {};
  return ref_->get(dashPeriodProvider).value().range().start.date();
}

QDate DashboardPageState::pickedLast() const {
  if (!ref_ || !isCustom()) return {};
  // The range ends at the midnight after its last day, so a day is taken off: an end of 21 March
  // 00:00 shows 20 March in the picker.
  return ref_->get(dashPeriodProvider).value().range().end.date().addDays(-1);
}

// Null until a first value exists. The pointer leads into the model's own value, so use it at once
// and do not keep it across a return to the event loop.
const DashStats* DashboardPageState::stats() const {
  if (!stats_ || !stats_->value()) return nullptr;
  return &*stats_->value();
}

// The one source for revenue, cost, margin, tickets and average, so that these texts agree with
// each other whether they come from the statistics or from the fallback. Empty statistics, as
// after a sign-out, count as statistics and do not trigger the fallback.
DashboardPageState::Figures DashboardPageState::figures() const {
  if (const DashStats* s = stats()) return {s->sales, s->cost, s->tickets};
  if (!ref_) return {};
  // Before the first statistics: today's sales and deliveries.
  const SalesTotals& sales = ref_->get(posTotalsTodayProvider).value();
  const SalesTotals& deliveries = ref_->get(deliveryTotalsTodayProvider).value();
  return {sales.sales + deliveries.sales, sales.cost + deliveries.cost, sales.count + deliveries.count};
}

bool DashboardPageState::showDetails() const { return ref_ && currentCan(*ref_, Permission::reports); }

QString DashboardPageState::revenueText() const { return MoneyFormatter(language_).format(figures().sales); }

namespace {
// Integer division drops the fraction: 1000 over 3 tickets is 333. Zero tickets gives 0 even when
// a refund makes sales negative, which also avoids dividing by zero.
qint64 averageOf(const DashboardPageState::Figures& f) { return f.tickets == 0 ? 0 : f.sales / f.tickets; }
}  // namespace

QString DashboardPageState::averageLine() const {
  return texts(language_)->averageBasketLine(MoneyFormatter(language_).format(averageOf(figures())));
}

QString DashboardPageState::costText() const { return MoneyFormatter(language_).format(figures().cost); }

QString DashboardPageState::marginText() const {
  const Figures f = figures();
  return MoneyFormatter(language_).format(f.sales - f.cost);
}

bool DashboardPageState::marginNegative() const {
  const Figures f = figures();
  return f.sales - f.cost < 0;
}

// The share needs positive sales: zero would divide by zero, and a negative total would turn the
// sign around. Sales of 2500 with a cost of 1000 give 60 %.
QString DashboardPageState::marginPill() const {
  const Figures f = figures();
  return f.sales >= 1 ? percent(double(f.sales - f.cost), double(f.sales), language_) : QString();
}

QString DashboardPageState::ticketsText() const { return QString::number(figures().tickets); }

QString DashboardPageState::averageText() const { return MoneyFormatter(language_).format(averageOf(figures())); }

// Walks the same series in the same order as chartValues, so label i belongs to value i. Both
// lists are empty until statistics exist.
QStringList DashboardPageState::chartLabels() const {
  QStringList out;
  if (const DashStats* s = stats())
    for (const DashPoint& p : s->series) out << p.label;
  return out;
}

QVariantList DashboardPageState::chartValues() const {
  QVariantList out;
  if (const DashStats* s = stats())
    for (const DashPoint& p : s->series) out << double(p.value);
  return out;
}

namespace {
// Works the alerts out again on each call from the current products and today's date, so the
// result moves with both. Without a container there are no alerts.
StockAlerts alertsOf(ServiceContainer* ref) {
  if (!ref) return {};
  return StockAlerts::from(ref->get(allProductsProvider).value(), ref->get(clockProvider).now().date());
}
}  // namespace

QString DashboardPageState::lowStockText() const {
  const qint64 low = alertsOf(ref_).lowCount;
  const auto l = texts(language_);
  return low < 1 ? l->selectNone() : l->alertProductsCount(low);
}

bool DashboardPageState::lowStockAlert() const { return alertsOf(ref_).lowCount >= 1; }

QString DashboardPageState::expiringText() const {
  const StockAlerts alerts = alertsOf(ref_);
  const auto l = texts(language_);
  return alerts.expiring.empty() ? l->selectNone() : l->alertProductsCount(qint64(alerts.expiring.size()));
}

bool DashboardPageState::expiringAlert() const { return !alertsOf(ref_).expiring.empty(); }

QVariantList DashboardPageState::expiringItems() const {
  QVariantList out;
  if (!ref_) return out;
  const QDate today = ref_->get(clockProvider).now().date();
  const auto l = texts(language_);
  // The loop binds directly to a member of the returned temporary, which keeps that temporary
  // alive until the loop ends.
  for (const ProductWithStock& row : alertsOf(ref_).expiring) {
    // The expiry date is optional and is tested before it is read. Quantity is added just for
    // products whose stock is tracked.
    const Product& p = row.product;
    QString subtitle =
        l->expiryDate() + QStringLiteral(" : ") + (p.expiresOn ? TvDates::short_(*p.expiresOn) : QString());
    if (p.trackStock)
      subtitle += QStringLiteral("  ·  ") + ProductUnitL10n::format(parseProductUnit(p.unit), row.qtyMilli);
    // The list can mix products already expired with those that will expire soon; this flag,
    // judged against the same day as the list, tells them apart.
    out << QVariantMap{{QStringLiteral("id"), p.id},
                       {QStringLiteral("title"), p.nameFr},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("expired"), expiryOf(p, today) == ExpiryState::expired}};
  }
  return out;
}

QString DashboardPageState::debtsText() const {
  return MoneyFormatter(language_).format(ref_ ? ref_->get(customerDebtsProvider).value() : 0);
}

bool DashboardPageState::debtsAlert() const { return ref_ && ref_->get(customerDebtsProvider).value() >= 1; }

bool DashboardPageState::showFirstSteps() const {
  if (!ref_) return false;
  const auto& products = ref_->get(allProductsProvider);
  // An empty list means nothing while products are still loading, and without this check a shop
  // with products would briefly see the first steps.
  return !products.loading() && alertsOf(ref_).itemCount == 0;
}

// Builds the cards in display order: revenue, tickets, average basket, then margin if the user may
// see reports, then debts. There are therefore four or five, and the position of debts is not
// fixed.
QVariantList DashboardPageState::keyFigures() const {
  const Figures f = figures();
  const MoneyFormatter money(language_);
  const auto l = texts(language_);
  const auto card = [](const QString& icon, const QString& label, const QString& value, const QString& change = {},
                       bool up = true) {
    return QVariantMap{{QStringLiteral("icon"), icon},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("change"), change},
                       {QStringLiteral("changeUp"), up}};
  };
  QString change;
  bool up = true;
  if (const DashStats* s = stats()) {
    // No change is shown before statistics exist or when the previous period gives no percentage;
    // the revenue card then has an empty text.
    if (const std::optional<qint64> delta = s->delta()) {
      // The arrow carries the sign, so the number is printed without it: -12 becomes "▼ 12 %". No
      // change at all counts as up.
      up = *delta >= 0;
      const bool day = ref_ && ref_->get(dashPeriodProvider).value().span() == DashSpan::day;
      change = (up ? QStringLiteral("▲") : QStringLiteral("▼")) + QLatin1Char(' ') +
               QString::number(std::llabs(*delta)) + QStringLiteral(" % ") +
               (day ? l->vsYesterday() : l->dashVsPrevious());
    }
  }
  QVariantList out{card(QStringLiteral("payments"), l->kpiRevenue(), money.format(f.sales), change, up),
                   card(QStringLiteral("receipt_long"), l->reportTickets(), QString::number(f.tickets)),
                   card(QStringLiteral("shopping_basket"), l->kpiAverageBasket(), money.format(averageOf(f)))};
  if (showDetails()) {
    QString label = l->marginShort();
    // Same guard as marginPill: without positive sales the label stays bare and no division takes
    // place.
    if (f.sales > 0) label += QStringLiteral(" · ") + percent(double(f.sales - f.cost), double(f.sales), language_);
    out << card(QStringLiteral("trending_up"), label, money.format(f.sales - f.cost));
  }
  out << card(QStringLiteral("account_balance_wallet"), l->alertCustomerDebts(),
              money.format(ref_ ? ref_->get(customerDebtsProvider).value() : 0));
  return out;
}

QString DashboardPageState::trendTitle() const {
  const auto l = texts(language_);
  // Without a container the title is the one for hours, in line with a day as the default span.
  // The month case leaves the switch for the final return, so every path returns a text.
  switch (ref_ ? ref_->get(dashPeriodProvider).value().bucket() : DashBucket::hour) {
    case DashBucket::hour:
      return l->dashByHour();
    case DashBucket::day:
      return l->dashByDay();
    case DashBucket::month:
      break;
  }
  return l->dashByMonth();
}

bool DashboardPageState::trendShown() const {
  const DashStats* s = stats();
  // Tests net sales, so a period with nothing but refunds, say -1500, is still shown.
  return s && s->sales != 0;
}

QVariantList DashboardPageState::topProducts() const {
  QVariantList out;
  const DashStats* s = stats();
  if (!s) return out;
  const MoneyFormatter money(language_);
  // Ranks come from the position, starting at 1, so the statistics must already deliver the
  // products in order.
  int rank = 0;
  for (const DashTopProduct& p : s->topProducts)
    out << QVariantMap{{QStringLiteral("rank"), QString::number(++rank)},
                       {QStringLiteral("title"), p.name},
                       {QStringLiteral("subtitle"), Qty::format(p.qtyMilli)},
                       {QStringLiteral("trailing"), money.format(p.revenue)}};
  return out;
}

QVariantList DashboardPageState::paymentItems() const {
  QVariantList out;
  const DashStats* s = stats();
  if (!s) return out;
  const MoneyFormatter money(language_);
  for (const DashPayment& p : s->paymentMix)
    out << QVariantMap{{QStringLiteral("label"), p.method},
                       {QStringLiteral("value"), double(p.amount)},
                       {QStringLiteral("text"), money.format(p.amount)}};
  return out;
}

QVariantList DashboardPageState::recentSales() const {
  QVariantList out;
  if (!ref_) return out;
  const MoneyFormatter money(language_);
  const std::vector<SaleListItem>& sales = ref_->get(salesListProvider).value();
  // Takes the first seven in the provider's order without sorting. Sales that are not completed
  // stay in the list but are marked as struck.
  for (std::size_t i = 0; i < sales.size() && i < 7; ++i) {
    const Sale& sale = sales[i].sale;
    out << QVariantMap{
        {QStringLiteral("id"), sale.id},
        {QStringLiteral("title"), sale.number},
        {QStringLiteral("subtitle"), formatDateTime(sale.createdAt) + QStringLiteral("  ·  ") + sales[i].methods},
        {QStringLiteral("trailing"), money.format(sale.total)},
        {QStringLiteral("struck"), sale.status != QLatin1String("completed")}};
  }
  return out;
}

void DashboardPageState::selectSpan(int span) {
  // The index comes from outside and is checked before the cast, since DashSpan should hold just
  // known values. Values above year are refused; free ranges go through pickRange.
  if (!ref_ || span < 0 || span > int(DashSpan::year)) return;
  ref_->get(dashPeriodProvider).span(DashSpan(span));
}

void DashboardPageState::shift(int n) {
  if (!ref_) return;
  DashPeriodController& controller = ref_->get(dashPeriodProvider);
  // Never past the current period by stepping.
  if (n > 0 && controller.value().isCurrent(controller.now())) return;
  controller.shift(n);
}

// Returns to the present from any stepped or custom period; like the other actions it does nothing
// without a container.
void DashboardPageState::backToToday() {
  if (ref_) ref_->get(dashPeriodProvider).today();
}

void DashboardPageState::pickRange(const QDate& first, const QDate& last) {
  if (!ref_ || !first.isValid() || !last.isValid()) return;
  // The two days may come in either order and are then limited to the picker's bounds. With today
  // at 16 June, picking 20 June and 10 June gives 10 to 16 June.
  const QDate from = std::max(std::min(first, last), pickerFirstDay());
  const QDate to = std::min(std::max(first, last), pickerLastDay());
  // Happens when both days lie outside the bounds on the same side: 20 to 25 June would become 20
  // to 16 June, and the choice is ignored.
  if (from > to) return;
  ref_->get(dashPeriodProvider).custom(from, to);
}

// Takes a double because chart values are doubles, and rounds to whole centimes with halves away
// from zero: 1249.5 becomes 1250.
QString DashboardPageState::money(double centimes) const {
  return MoneyFormatter(language_).format(qint64(std::llround(centimes)));
}

// Divides by 100 before shortening, while compactAxis hands centimes to its helper undivided; the
// two calls are not interchangeable.
QString DashboardPageState::axisText(double centimes) { return compactNumber(centimes / 100.0); }

QString DashboardPageState::compactAxis(double centimes) const { return compactAmount(language_, centimes); }

// Picks sizes by available height, tested from the largest down. Below 726 the chart takes what is
// left after 546, held between 52 and 96: a height of 620 gives 74, 580 gives 52 and 700 gives 96.
QVariantMap DashboardPageState::fit(double height) {
  const auto sizes = [](int gap, double chart, int row, bool compact) {
    return QVariantMap{{QStringLiteral("gap"), gap},
                       {QStringLiteral("chartHeight"), chart},
                       {QStringLiteral("rowHeight"), row},
                       {QStringLiteral("compact"), compact}};
  };
  if (height >= 780) return sizes(16, 100, 48, false);
  if (height >= 726) return sizes(12, 80, 44, false);
  return sizes(10, std::clamp(height - 546, 52.0, 96.0), 40, true);
}

// The caller must rule out a whole of zero. Below 100 in size the number has one decimal, from 100
// on none, and the test uses the value before rounding. Languages other than English get a decimal
// comma.
QString DashboardPageState::percent(double part, double whole, const QString& language) {
  const double x = part * 100.0 / whole;
  QString number = fixedHalfUp(x, std::fabs(x) < 100 ? 1 : 0);
  if (language != QLatin1String("en")) number.replace(QLatin1Char('.'), QLatin1Char(','));
  return number + QStringLiteral(" %");
}

// An unknown name gives an empty route, which the caller has to check before navigating.
QString DashboardPageState::routeTo(const QString& name) {
  if (name == QLatin1String("pos")) return QStringLiteral("/pos");
  if (name == QLatin1String("newProduct")) return QStringLiteral("/product/new");
  if (name == QLatin1String("stockEntry")) return Routes::documentNew(QStringLiteral("entry"));
  if (name == QLatin1String("delivery")) return Routes::documentNew(QStringLiteral("delivery"));
  if (name == QLatin1String("customers")) return QStringLiteral("/customers");
  if (name == QLatin1String("reports")) return QStringLiteral("/reports");
  if (name == QLatin1String("sales")) return QStringLiteral("/sales");
  if (name == QLatin1String("stock")) return QStringLiteral("/stock");
  return {};
}

QVariantList DashboardPageState::languages() const {
  QVariantList out;
  // The stored locale is brought to its canonical code first, because the current entry is found
  // by exact comparison with the supported codes. Before a container is attached, the language set
  // on this object is used instead.
  const QString current = ref_ ? canonicalLanguageCode(ref_->get(preferencesProvider).locale()) : language_;
  for (const QString& code : supportedLocales())
    out << QVariantMap{{QStringLiteral("code"), code},
                       {QStringLiteral("name"), languageName(code)},
                       {QStringLiteral("current"), code == current}};
  return out;
}

QString DashboardPageState::saleRoute(const QString& saleId) { return Routes::saleDetail(saleId); }

QString DashboardPageState::productRoute(const QString& productId) { return Routes::productDetail(productId); }
