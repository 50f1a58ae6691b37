/*
 * Holds the choices of the report page (kind, period and filters), loads one table for them and
 * turns it into tiles, chart items and lines when these are read. A setter stores its choice and
 * then either calls recompute, which starts a new refresh, or just emits changed. Loading can
 * start once setServices has delivered a container. refresh numbers its requests, so a slow older
 * answer cannot replace a newer one. The list readers share table_ and mainPosition and come back
 * empty while there is no table; export and printing use a ticket view built from that same table.
 */
#include "features/reports/application/report_page_state.h"

#include <QtCore/QLocale>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/registers/application/register_state.h"
#include "features/registers/data/register_repository.h"
#include "features/reports/application/chart_math.h"
#include "features/reports/application/report_texts.h"
#include "features/reports/application/report_ticket.h"
#include "features/reports/data/report_service.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"

// Ranges are half open: start is the first midnight inside, end the first midnight after. On 15
// March, week runs from 9 March to 16 March, which is seven days with today, and month from 1
// March to 16 March. custom has no dates here and falls back to today; pickCustom sets its range
// itself.
ReportRange reportRangeOf(ReportPeriod period, const QDateTime& now) {
  const QDate today = now.date();
  const QDate first(today.year(), today.month(), 1);
  switch (period) {
    case ReportPeriod::yesterday:
      return {today.addDays(-1).startOfDay(), today.startOfDay()};
    case ReportPeriod::week:
      return {today.addDays(-6).startOfDay(), today.addDays(1).startOfDay()};
    case ReportPeriod::month:
      return {first.startOfDay(), today.addDays(1).startOfDay()};
    case ReportPeriod::lastMonth:
      // The end is the first day of this month, which is itself left out. Going back from the
      // first avoids months of different length, and in January it lands on 1 December of the year
      // before.
      return {first.addMonths(-1).startOfDay(), first.startOfDay()};
    case ReportPeriod::today:
    case ReportPeriod::custom:
      break;
  }
  return {today.startOfDay(), today.addDays(1).startOfDay()};
}

// The end of the range is exclusive, so one day is taken off to name the last day covered. A range
// from 3 March to 4 March is a single day and is written as one date.
QString reportPeriodText(const ReportRange& range) {
  const QString from = range.start.date().toString(QStringLiteral("dd/MM/yyyy"));
  const QString last = range.end.date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
  return from == last ? from : from + QStringLiteral(" → ") + last;
}

QString reportFileName(ReportKind kind, qint64 msSinceEpoch) {
  return reportKindName(kind) + u'_' + QString::number(msSinceEpoch) + QStringLiteral(".pdf");
}

namespace {

QString iconOf(RCol c) {
  switch (c) {
    case RCol::sales:
    case RCol::ttc:
    case RCol::amount:
    case RCol::net:
      return QStringLiteral("payments");
    case RCol::tickets:
    case RCol::count:
      return QStringLiteral("receipt_long");
    case RCol::qty:
    case RCol::stock:
      return QStringLiteral("inventory_2");
    case RCol::margin:
      return QStringLiteral("trending_up");
    case RCol::cost:
    case RCol::purchases:
      return QStringLiteral("shopping_cart");
    case RCol::refunds:
    case RCol::cancelled:
      return QStringLiteral("undo");
    case RCol::debt:
    case RCol::credit:
      return QStringLiteral("account_balance_wallet");
    case RCol::payments:
    case RCol::collected:
      return QStringLiteral("price_check");
    case RCol::stockValue:
    case RCol::saleValue:
      return QStringLiteral("sell");
    case RCol::tva:
    case RCol::ht:
    case RCol::rate:
      return QStringLiteral("percent");
    default:
      return QStringLiteral("insights");
  }
}

// The value goes to QML as a double, which holds whole numbers exactly up to 2 to the power 53.
QVariantMap item(const QString& label, qint64 value) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), double(value)}};
}

}  // namespace

ReportPageState::ReportPageState(QObject* parent) : QObject(parent) {
  // The clock has to be set before the next line calls it. Later dates, file names and ticket
  // times also go through now_, so replacing it changes them together.
  now_ = [] { return QDateTime::currentDateTime(); };
  range_ = reportRangeOf(period_, now_());
}

ReportPageState::~ReportPageState() = default;

// The page attaches to the first container it finds and stays with it: a later services object is
// stored and announced, but does not replace ref_. If no container is found, nothing loads yet and
// a later call can still attach.
void ReportPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// Changes of the registers, the multi-register setting or the categories only make QML read the
// properties again; they do not reload the table.
void ReportPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  auto registers = ref.read(registersProvider);
  auto multi = ref.read(multiRegisterProvider);
  auto categories = ref.read(categoriesProvider);
  connect(registers.get(), &std::decay_t<decltype(*registers)>::changed, this, &ReportPageState::changed);
  connect(multi.get(), &MultiRegisterController::changed, this, &ReportPageState::changed);
  connect(categories.get(), &std::decay_t<decltype(*categories)>::changed, this, &ReportPageState::changed);
  // keep_ holds on to the three handles after the local ones end with this function.
  keep_ = std::make_shared<std::tuple<decltype(registers), decltype(multi), decltype(categories)>>(registers, multi,
                                                                                                   categories);
  // ref_ must be set by now, because refresh returns at once without it.
  runDetached(refresh());
}

// exporting reads this flag when it ends, to decide whether a failure is announced.
void ReportPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

// An empty language is ignored. The table holds raw values, and headings, tiles and lines are
// worded when read, so no new request is needed.
void ReportPageState::setLanguage(const QString& language) {
  if (language == language_ || language.isEmpty()) return;
  language_ = language;
  emit changed();
}

void ReportPageState::setKindName(const QString& name) {
  const ReportKind kind = reportKindFromName(name);
  if (kind == kind_) return;
  kind_ = kind;
  recompute();
}

QString ReportPageState::title() const {
  const auto l = lookupAppLocalizations(QLocale(language_));
  switch (kind_) {
    case ReportKind::daily:
      return l->reportDaily();
    case ReportKind::payments:
      return l->reportPayments();
    case ReportKind::products:
      return l->reportProducts();
    case ReportKind::employees:
      return l->reportEmployees();
    case ReportKind::customers:
      return l->customersTitle();
    case ReportKind::suppliers:
      return l->permSuppliers();
    case ReportKind::inventory:
      return l->reportInventory();
    case ReportKind::tax:
      return l->reportTax();
    case ReportKind::expenses:
      return l->permExpenses();
    case ReportKind::profit:
      return l->reportProfit();
  }
  return {};
}

QString ReportPageState::periodText() const {
  if (inventory()) return lookupAppLocalizations(QLocale(language_))->reportAsOfNow();
  return reportPeriodText(range_);
}

// Only the inventory report reloads for a new search text. For the other kinds the text is stored,
// and refresh passes it along with the next request.
void ReportPageState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  if (inventory())
    recompute();
  else
    emit changed();
}

void ReportPageState::setCategoryId(const QString& id) {
  // An empty id stands for no filter and is stored as no value, which is what the report service
  // then receives.
  const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (next == categoryId_) return;
  categoryId_ = next;
  if (inventory())
    recompute();
  else
    emit changed();
}

void ReportPageState::setRegisterId(const QString& id) {
  const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (next == registerId_) return;
  registerId_ = next;
  // The choice is kept even when the current kind has no register filter. refresh leaves it out
  // for such kinds, so it applies again after a change back to a kind that has one.
  if (byRegister(kind_))
    recompute();
  else
    emit changed();
}

// The register choice needs an attached container, a kind that can be split by register, the
// multi-register setting switched on and at least one register.
bool ReportPageState::showRegisters() const {
  if (!ref_ || !byRegister(kind_)) return false;
  return ref_->get(multiRegisterProvider).value() && !ref_->get(registersProvider).value().empty();
}

QVariantList ReportPageState::registers() const {
  QVariantList out;
  if (!ref_) return out;
  for (const Register& r : ref_->get(registersProvider).value())
    out << QVariantMap{{QStringLiteral("id"), r.id}, {QStringLiteral("name"), r.name}};
  return out;
}

QVariantList ReportPageState::categories() const {
  QVariantList out;
  if (!ref_) return out;
  for (const ProductCategory& c : ref_->get(categoriesProvider).value())
    out << QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.nameFr}};
  return out;
}

// The number is clamped into the enum before the cast, so -3 becomes the first period and 99
// becomes custom. custom changes nothing here because it needs two dates, which come through
// pickCustom.
void ReportPageState::pick(int period) {
  const ReportPeriod p = ReportPeriod(std::clamp(period, 0, int(ReportPeriod::custom)));
  if (p == ReportPeriod::custom) return;
  period_ = p;
  range_ = reportRangeOf(p, now_());
  recompute();
}

// The dates may come in either order and both days are included. 10 March and 3 March give a range
// from 3 March to midnight at the start of 11 March. If one date is invalid, the current period
// stays.
void ReportPageState::pickCustom(const QDate& first, const QDate& last) {
  if (!first.isValid() || !last.isValid()) return;
  const QDate a = std::min(first, last);
  const QDate b = std::max(first, last);
  period_ = ReportPeriod::custom;
  range_ = {a.startOfDay(), b.addDays(1).startOfDay()};
  recompute();
}

// Both dates must be real days in dd/MM/yyyy, from 1 January 2020 up to and including today. On
// false nothing has changed, since the check comes before pickCustom.
bool ReportPageState::pickCustomText(const QString& first, const QString& last) {
  const QDate a = QDate::fromString(first.trimmed(), QStringLiteral("dd/MM/yyyy"));
  const QDate b = QDate::fromString(last.trimmed(), QStringLiteral("dd/MM/yyyy"));
  const QDate earliest(2020, 1, 1);
  const QDate today = now_().date();
  for (const QDate& d : {a, b})
    if (!d.isValid() || d < earliest || d > today) return false;
  pickCustom(a, b);
  return true;
}

// changed goes out first so that the new choice shows before the request starts. Before a
// container is attached that is all that happens, and attach starts the first load with the
// choices made so far.
void ReportPageState::recompute() {
  emit changed();
  if (ref_) runDetached(refresh());
}

// Loads the table for the current choices. Several calls may overlap, because each setter can
// start one while another still waits; the number taken from generation_ tells them apart after
// the wait.
QCoro::Task<void> ReportPageState::refresh() {
  if (!ref_) co_return;
  const quint64 mine = ++generation_;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  // The page may be destroyed while the service works, so after the wait this pointer is tested
  // before a member is touched.
  QPointer<ReportPageState> self(this);
  // With nobody signed in the page gets an empty table, which is neither loading nor failed. The
  // generation has already moved on, so a request still running for an earlier user is dropped
  // when it returns.
  if (!user) {
    table_ = ReportTable{};
    loading_ = false;
    emit changed();
    co_return;
  }
  loading_ = true;
  failed_ = false;
  // The old table goes before the wait, so rows of the previous kind are not read with the columns
  // and titles of the new one.
  table_.reset();
  emit changed();
  auto service = ref_->read(reportServiceProvider);
  auto task = service->build(kind_, range_.start, range_.end, user->storeId, user->tenantId,
                             byRegister(kind_) ? registerId_ : std::nullopt, query_, categoryId_);
  std::optional<ReportTable> table;
  try {
    table = co_await task;
  } catch (const std::exception& e) {
    // The exception ends here. table stays without a value, and that is what sets failed_ below.
    logNote(QStringLiteral("report failed: ") + QString::fromUtf8(e.what()));
  }
  // Only the newest request speaks.
  if (!self || mine != generation_) co_return;
  loading_ = false;
  failed_ = !table;
  table_ = std::move(table);
  // The ticket view was made from the old table. Clearing the pointer makes the next call of
  // ticket() build one from the new table.
  if (ticket_) {
    ticket_->deleteLater();
    ticket_ = nullptr;
  }
  emit changed();
}

// Column positions of the tiles, in the order they are shown; position 0 is left out because it
// names the row. They depend on the column order of the table the service builds, so a column
// moved there must be moved here too. profit has none, as kpis fills its tiles from the rows.
std::vector<int> ReportPageState::focus() const {
  switch (kind_) {
    case ReportKind::daily:
      return {2, 5, 1, 3};
    case ReportKind::payments:
      return {5, 2, 3, 4};
    case ReportKind::products:
      return {2, 3, 4};
    case ReportKind::employees:
      return {2, 1, 3};
    case ReportKind::customers:
      return {2, 3, 4};
    case ReportKind::suppliers:
      return {1, 2, 3};
    case ReportKind::inventory:
      return {2, 3};
    case ReportKind::tax:
      return {1, 2, 3};
    case ReportKind::expenses:
      return {2, 1};
    case ReportKind::profit:
      return {};
  }
  return {};
}

// The column that the charts compare and that each line shows as its main value. Like focus, it
// counts on the column order of the service's table. The readers check it against the size of the
// columns or the row before using it.
int ReportPageState::mainPosition() const {
  switch (kind_) {
    case ReportKind::payments:
    case ReportKind::suppliers:
    case ReportKind::tax:
      return kind_ == ReportKind::payments ? 5 : 3;
    case ReportKind::profit:
      return 1;
    default:
      return 2;
  }
}

int ReportPageState::mainColumn() const { return mainPosition(); }

QString ReportPageState::money(double centimes) const {
  return MoneyFormatter(language_).format(qint64(std::llround(centimes)), true);
}

// value is in the raw unit of the main column, as chartItems delivers it. Without a table or
// without that column it is written as a plain whole number.
QString ReportPageState::mainText(double value) const {
  if (!table_ || size_t(mainPosition()) >= table_->columns.size()) return QString::number(qint64(value));
  const auto l = lookupAppLocalizations(QLocale(language_));
  return screenCell(*l, language_, kind_, qint64(std::llround(value)),
                    colType(table_->columns[size_t(mainPosition())]));
}

QString ReportPageState::axisText(double value) const {
  if (!table_ || size_t(mainPosition()) >= table_->columns.size()) return compactNumber(value);
  const ColType t = colType(table_->columns[size_t(mainPosition())]);
  // Raw money is in centimes and raw quantities in thousandths: 150000 of money becomes 1500 and
  // is written 1.5 k, and a quantity of 2500 becomes 2.5. Other types are already in their unit.
  return compactNumber(t == ColType::money ? value / 100 : t == ColType::qty ? value / 1000 : value);
}

QVariantList ReportPageState::kpis() const {
  QVariantList out;
  if (!table_ || table_->rows.empty()) return out;
  const auto l = lookupAppLocalizations(QLocale(language_));
  if (kind_ == ReportKind::profit) {
    // The rows of a profit report are told apart by the ProfitLine in their first cell, not by
    // their place. Each amount is stored under its line, and a line that does not occur stays 0.
    std::array<qint64, kProfitLineCount> v{};
    for (const ReportRow& r : table_->rows)
      if (r.size() >= 2)
        if (const ProfitLine* line = std::get_if<ProfitLine>(&r[0])) v[size_t(*line)] = cellInteger(r[1]);
    const qint64 margin = v[size_t(ProfitLine::grossMargin)];
    // The cost of goods changes sign for its tile, so a row of -30000 centimes is shown as a
    // positive amount. The margin rate is in basis points, where 2550 means 25.5 percent, and has
    // its own formatter for that reason.
    out << QVariantMap{{QStringLiteral("icon"), QStringLiteral("payments")},
                       {QStringLiteral("label"), l->reportNet()},
                       {QStringLiteral("value"), money(double(v[size_t(ProfitLine::netSales)]))},
                       {QStringLiteral("tone"), QString()}}
        << QVariantMap{{QStringLiteral("icon"), QStringLiteral("trending_up")},
                       {QStringLiteral("label"), l->marginShort()},
                       {QStringLiteral("value"), money(double(margin))},
                       {QStringLiteral("tone"), margin < 0 ? QStringLiteral("danger") : QStringLiteral("success")}}
        << QVariantMap{{QStringLiteral("icon"), QStringLiteral("shopping_cart")},
                       {QStringLiteral("label"), l->profitCostOfGoods()},
                       {QStringLiteral("value"), money(double(-v[size_t(ProfitLine::costOfGoods)]))},
                       {QStringLiteral("tone"), QString()}}
        << QVariantMap{{QStringLiteral("icon"), QStringLiteral("percent")},
                       {QStringLiteral("label"), l->profitMarginRate()},
                       {QStringLiteral("value"), basisPointsPercent(v[size_t(ProfitLine::marginRate)])},
                       {QStringLiteral("tone"), QString()}};
    return out;
  }
  // The remaining tiles are read from the total row, so a table without one has no tiles.
  if (!table_->total) return out;
  for (int p : focus()) {
    if (size_t(p) >= table_->columns.size()) continue;
    const RCol c = table_->columns[size_t(p)];
    // A total row may be shorter than the columns; a missing cell is then read as an empty one
    // instead of going past its end.
    const ReportCell cell = size_t(p) < table_->total->size() ? table_->total->at(size_t(p)) : ReportCell{};
    out << QVariantMap{
        {QStringLiteral("icon"), iconOf(c)},
        {QStringLiteral("label"), reportColumnLabel(*l, language_, c)},
        {QStringLiteral("value"), screenCell(*l, language_, kind_, qint64(cellInteger(cell)), colType(c))},
        {QStringLiteral("tone"), c == RCol::margin ? QStringLiteral("success") : QString()}};
  }
  // The inventory report gets one more tile, which counts the rows of the table and not a column.
  if (kind_ == ReportKind::inventory)
    out << QVariantMap{{QStringLiteral("icon"), QStringLiteral("category")},
                       {QStringLiteral("label"), l->colProduct()},
                       {QStringLiteral("value"), QString::number(table_->rows.size())},
                       {QStringLiteral("tone"), QString()}};
  return out;
}

QString ReportPageState::firstChart() const {
  if (kind_ == ReportKind::daily) return QStringLiteral("trend");
  if (kind_ == ReportKind::payments || kind_ == ReportKind::expenses) return QStringLiteral("donut");
  return QStringLiteral("rank");
}

// An empty name means there is no second chart. payments and expenses have none because their
// first chart is already the donut.
QString ReportPageState::secondChart() const {
  if (kind_ == ReportKind::daily) return QStringLiteral("rank");
  if (kind_ == ReportKind::payments || kind_ == ReportKind::expenses) return {};
  return QStringLiteral("donut");
}

QString ReportPageState::mainLabel() const {
  if (!table_ || size_t(mainPosition()) >= table_->columns.size()) return {};
  const auto l = lookupAppLocalizations(QLocale(language_));
  return reportColumnLabel(*l, language_, table_->columns[size_t(mainPosition())]);
}

QString ReportPageState::firstSubtitle() const {
  if (!table_) return {};
  const auto l = lookupAppLocalizations(QLocale(language_));
  if (kind_ == ReportKind::daily) return l->reportDaysCount(qint64(table_->rows.size()));
  // The 8 here must match the number of items rankItems keeps, or the subtitle would announce a
  // different count than the chart shows. With 3 rows it says 3.
  if (firstChart() == QLatin1String("rank")) return l->chartTop(std::min<qint64>(qint64(table_->rows.size()), 8));
  return {};
}

QString ReportPageState::secondTitle() const {
  const auto l = lookupAppLocalizations(QLocale(language_));
  return kind_ == ReportKind::daily ? l->chartBestDays() : l->chartShare();
}

// One item per row, in table order, with the raw value of the main column. A row that is too short
// counts as 0 and a first cell that is not text gives an empty label, so no row is skipped and
// positions still match the table.
QVariantList ReportPageState::chartItems() const {
  QVariantList out;
  if (!table_) return out;
  const size_t m = size_t(mainPosition());
  for (const ReportRow& r : table_->rows) {
    const QString label = r.empty()                               ? QString()
                          : std::holds_alternative<QString>(r[0]) ? std::get<QString>(r[0])
                                                                  : QString();
    out << item(kind_ == ReportKind::daily ? dayText(label) : label, m < r.size() ? cellInteger(r[m]) : 0);
  }
  return out;
}

QVariantList ReportPageState::rankItems() const {
  QVariantList items = chartItems();
  // The sort is stable, so rows with equal values keep their table order and the cut below gives
  // the same result on each read.
  std::stable_sort(items.begin(), items.end(), [](const QVariant& a, const QVariant& b) {
    return a.toMap().value(QStringLiteral("value")).toDouble() > b.toMap().value(QStringLiteral("value")).toDouble();
  });
  // The daily report keeps its five best days, the others their eight largest rows.
  const qsizetype keep = kind_ == ReportKind::daily ? 5 : 8;
  if (items.size() > keep) items.resize(keep);
  return items;
}

QVariantList ReportPageState::secondRankItems() const { return rankItems(); }

// Gives net sales, cost of goods and gross margin as three comparable items, with the cost turned
// round in sign as in kpis. For other kinds the list is empty.
QVariantList ReportPageState::profitRankItems() const {
  QVariantList out;
  if (!table_ || kind_ != ReportKind::profit) return out;
  std::array<qint64, kProfitLineCount> v{};
  for (const ReportRow& r : table_->rows)
    if (r.size() >= 2)
      if (const ProfitLine* line = std::get_if<ProfitLine>(&r[0])) v[size_t(*line)] = cellInteger(r[1]);
  const auto l = lookupAppLocalizations(QLocale(language_));
  out << item(l->reportNet(), v[size_t(ProfitLine::netSales)])
      << item(l->profitCostOfGoods(), -v[size_t(ProfitLine::costOfGoods)])
      << item(l->marginShort(), v[size_t(ProfitLine::grossMargin)]);
  return out;
}

// The first cells as the table holds them, without the dayText step of chartItems. There is one
// entry per row here and in trendValues, so the same index names the same row in both.
QStringList ReportPageState::trendLabels() const {
  QStringList out;
  if (!table_) return out;
  for (const ReportRow& r : table_->rows)
    out << (!r.empty() && std::holds_alternative<QString>(r[0]) ? std::get<QString>(r[0]) : QString());
  return out;
}

QVariantList ReportPageState::trendValues() const {
  QVariantList out;
  for (const QVariant& v : chartItems()) out << v.toMap().value(QStringLiteral("value"));
  return out;
}

QStringList ReportPageState::headings() const {
  QStringList out;
  if (!table_) return out;
  const auto l = lookupAppLocalizations(QLocale(language_));
  for (RCol c : table_->columns) out << reportColumnLabel(*l, language_, c);
  return out;
}

// Each line carries its cells for a wide table, and the same row as a title, a main value and a
// joined rest. The rest leaves out column 0 and the main column, as these already have their own
// entry.
QVariantList ReportPageState::lines() const {
  QVariantList out;
  if (!table_) return out;
  const auto l = lookupAppLocalizations(QLocale(language_));
  const QStringList heads = headings();
  const size_t m = size_t(mainPosition());
  for (const ReportRow& r : table_->rows) {
    QStringList cells;
    QStringList details;
    // In a profit report the margin rate shares its column with money amounts, so the type of the
    // column cannot tell how to write it. The line kind in the first cell decides instead.
    const bool percent =
        !r.empty() && std::holds_alternative<ProfitLine>(r[0]) && std::get<ProfitLine>(r[0]) == ProfitLine::marginRate;
    // The loop runs over the columns and not over the cells of the row, so a short row still gives
    // as many cells as there are headings.
    for (size_t c = 0; c < table_->columns.size(); ++c) {
      const ReportCell cell = c < r.size() ? r[c] : ReportCell{};
      const QString text = percent && c > 0 ? basisPointsPercent(cellInteger(cell))
                                            : screenCell(*l, language_, kind_, cell, colType(table_->columns[c]));
      cells << text;
      if (c != 0 && c != m) details << heads.value(int(c)) + u' ' + text;
    }
    out << QVariantMap{{QStringLiteral("cells"), cells},
                       {QStringLiteral("title"), cells.value(0)},
                       {QStringLiteral("main"), cells.value(int(m))},
                       {QStringLiteral("details"), details.join(QStringLiteral(" · "))}};
  }
  return out;
}

// One cell per column, so the totals line up with headings(). The first holds the word for the
// total in place of a value.
QStringList ReportPageState::totalCells() const {
  QStringList out;
  if (!table_ || !table_->total) return out;
  const auto l = lookupAppLocalizations(QLocale(language_));
  for (size_t c = 0; c < table_->columns.size(); ++c) {
    if (c == 0) {
      out << l->totalStock();
      continue;
    }
    out << screenCell(*l, language_, kind_, c < table_->total->size() ? table_->total->at(c) : ReportCell{},
                      colType(table_->columns[c]));
  }
  return out;
}

// Not const, because asking for the height may build the ticket first. Without a table the height
// is 0.
qreal ReportPageState::ticketHeight() {
  PrintableView* view = ticket();
  return view ? view->heightForWidth(view->logicalWidth()) : 0;
}

// The view is built on first use and then reused until refresh clears it, so its time is that of
// the first call and not of the printing. The page is its parent and deletes it at the latest when
// it goes itself.
PrintableView* ReportPageState::ticket() {
  if (!table_) return nullptr;
  if (!ticket_) {
    QString shop;
    if (ref_)
      if (const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider))) shop = user->storeName;
    ticket_ = new ReportTicketView(*table_, shop, title(), periodText(), language_, now_(), this);
  }
  return ticket_;
}

QString ReportPageState::fileName() const { return reportFileName(kind_, now_().toMSecsSinceEpoch()); }

void ReportPageState::exportPdf() { runDetached(exporting(true)); }
void ReportPageState::printTicket() { runDetached(exporting(false)); }

// Serves both export and printing, one at a time. busy_ is set before the first wait, so a second
// tap during a running job returns at once, as does a call without a table.
QCoro::Task<void> ReportPageState::exporting(bool pdf) {
  if (busy_ || !table_) co_return;
  auto* view = qobject_cast<ReportTicketView*>(ticket());
  if (!view) co_return;
  QPointer<ReportPageState> self(this);
  busy_ = true;
  emit changed();
  // ok stays false after an exception and when printing has no container, so these cases end in
  // the same notice as a job that reports failure.
  bool ok = false;
  try {
    if (pdf) {
      // A share function set on the page comes first; otherwise the file is saved through the
      // container, and without one an empty function is passed on.
      ShareFile share = share_ ? share_ : (ref_ ? shareBySaving(*ref_) : ShareFile{});
      auto job = shareBoundaryAsPdf(boundaryOf(view), fileName(), share);
      ok = co_await job;
    } else if (ref_) {
      auto job = printReceipt(*ref_, boundaryOf(view), title());
      ok = co_await job;
    }
  } catch (const std::exception& e) {
    logNote(QStringLiteral("report export failed: ") + QString::fromUtf8(e.what()));
  }
  // The page may have gone during the wait, and then not even busy_ may be written.
  if (!self) co_return;
  busy_ = false;
  emit changed();
  // A failure is announced only while the page is on screen. busy_ is already reset by then, so
  // whoever receives the notice can start a new attempt.
  if (!ok && onScreen_)
    emit notice(lookupAppLocalizations(QLocale(language_))->printError(), QStringLiteral("problem"));
}
