#include "features/pos/application/sales_history/sales_history.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QSet>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/today_window.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"

namespace {

const QString kCancelled = QStringLiteral("cancelled");

QDate localDayOf(const QDateTime& time) { return time.toLocalTime().date(); }

QString upperFirst(QString text) {
  if (!text.isEmpty()) text.replace(0, 1, text.at(0).toUpper());
  return text;
}

QString statusText(const AppLocalizations& l, const QString& key) {
  if (key == QLatin1String("statusCancelled")) return l.statusCancelled();
  if (key == QLatin1String("saleStatusRefunded")) return l.saleStatusRefunded();
  if (key == QLatin1String("saleStatusCredit")) return l.saleStatusCredit();
  return l.saleStatusPaid();
}

}  // namespace

std::vector<SalesEntry> groupByDay(const std::vector<SaleListItem>& items, bool incomplete) {
  std::vector<SalesEntry> out;
  std::size_t i = 0;
  while (i < items.size()) {
    const QDate day = localDayOf(items[i].sale.createdAt);
    std::size_t end = i + 1;
    while (end < items.size() && localDayOf(items[end].sale.createdAt) == day) ++end;
    qint64 total = 0;
    bool anyKept = false;
    for (std::size_t k = i; k < end; ++k) {
      if (items[k].sale.status == kCancelled) continue;
      total = (Money(total) + Money(items[k].sale.total)).centimes();
      anyKept = true;
    }
    const bool shown = anyKept && (end < items.size() || !incomplete);
    out.emplace_back(SalesDayEntry{day, shown ? std::optional<qint64>(total) : std::nullopt});
    for (std::size_t k = i; k < end; ++k) out.emplace_back(SalesSaleEntry{items[k], k + 1 == end});
    i = end;
  }
  return out;
}

SaleStatusLook saleStatusOf(const SaleListItem& item) {
  if (item.sale.status == kCancelled) return {QStringLiteral("statusCancelled"), SaleTone::danger};
  if (item.refunded > 0 && item.refunded < item.sale.total)
    return {QStringLiteral("saleStatusRefunded"), SaleTone::accent};
  if (item.refunded > 0) return {QStringLiteral("saleStatusRefunded"), SaleTone::danger};
  if (item.credit > 0) return {QStringLiteral("saleStatusCredit"), SaleTone::accent};
  return {QStringLiteral("saleStatusPaid"), SaleTone::success};
}

QString saleToneName(SaleTone tone) {
  switch (tone) {
    case SaleTone::danger:
      return QStringLiteral("danger");
    case SaleTone::accent:
      return QStringLiteral("accent");
    case SaleTone::success:
      break;
  }
  return QStringLiteral("success");
}

QString saleMethodText(const SaleListItem& item) {
  if (item.sale.status != kCancelled && item.credit > 0) return item.paidMethods;
  return item.methods;
}

QString hourMinute(const QDateTime& time) {
  const QTime t = time.toLocalTime().time();
  return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString salesDayLabel(const QDate& day, const QDateTime& now, const AppLocalizations& l10n, const QString& language) {
  const QDate today = now.toLocalTime().date();
  if (day == today) return upperFirst(l10n.periodToday());
  if (day == today.addDays(-1)) return upperFirst(l10n.periodYesterday());
  if (day.year() == today.year()) return upperFirst(TvDates::longDay(day, language));
  return upperFirst(TvDates::dayMonthYear(day, language));
}

// --- SalesEntriesModel ---

const QStringList& SalesEntriesModel::roles() {
  static const QStringList names{
      QStringLiteral("kind"),      QStringLiteral("key"),     QStringLiteral("label"),    QStringLiteral("total"),
      QStringLiteral("first"),     QStringLiteral("saleId"),  QStringLiteral("number"),   QStringLiteral("amount"),
      QStringLiteral("cancelled"), QStringLiteral("icon"),    QStringLiteral("when"),     QStringLiteral("status"),
      QStringLiteral("tone"),      QStringLiteral("methods"), QStringLiteral("customer"), QStringLiteral("divider")};
  return names;
}

SalesEntriesModel::SalesEntriesModel(QObject* parent) : QAbstractListModel(parent) {}

void SalesEntriesModel::setRows(QList<QVariantMap> rows) {
  const QString key = QStringLiteral("key");
  const int before = int(rows_.size());
  QSet<QString> fresh;
  for (const QVariantMap& r : rows) fresh.insert(r.value(key).toString());
  // Rows whose keys are gone, from the end so that the indexes stay true.
  for (int i = int(rows_.size()) - 1; i >= 0; --i) {
    if (fresh.contains(rows_[i].value(key).toString())) continue;
    int first = i;
    while (first > 0 && !fresh.contains(rows_[first - 1].value(key).toString())) --first;
    beginRemoveRows({}, first, i);
    rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
    endRemoveRows();
    i = first;
  }
  QSet<QString> kept;
  for (const QVariantMap& r : rows_) kept.insert(r.value(key).toString());
  for (int i = 0; i < int(rows.size()); ++i) {
    const QString k = rows[i].value(key).toString();
    if (i < int(rows_.size()) && rows_[i].value(key).toString() == k) {
      if (rows_[i] != rows[i]) {
        rows_[i] = rows[i];
        emit dataChanged(index(i), index(i));
      }
      continue;
    }
    if (kept.contains(k)) {
      // A kept row moved: start the list afresh.
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      if (int(rows_.size()) != before) emit countChanged();
      return;
    }
    beginInsertRows({}, i, i);
    rows_.insert(i, rows[i]);
    endInsertRows();
  }
  if (rows_.size() > rows.size()) {
    beginRemoveRows({}, int(rows.size()), int(rows_.size()) - 1);
    rows_.resize(rows.size());
    endRemoveRows();
  }
  if (int(rows_.size()) != before) emit countChanged();
}

int SalesEntriesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant SalesEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const int at = role - Qt::UserRole;
  if (at < 0 || at >= roles().size()) return {};
  return rows_[index.row()].value(roles()[at]);
}

QHash<int, QByteArray> SalesEntriesModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles().size(); ++i) names.insert(Qt::UserRole + i, roles()[i].toUtf8());
  return names;
}

// --- SalesPageState ---

SalesPageState::SalesPageState(QObject* parent) : QObject(parent), entries_(new SalesEntriesModel(this)) {}

SalesPageState::~SalesPageState() = default;

void SalesPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void SalesPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // Today and yesterday move on at midnight.
  connect(ref.read(todayWindowProvider).get(), &TodayWindow::changed, this, &SalesPageState::rebuild);
  follow();
}

void SalesPageState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  rebuild();
  emit changed();
}

void SalesPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

QString SalesPageState::status() const {
  switch (filters_.status) {
    case SaleStatusFilter::cancelled:
      return QStringLiteral("cancelled");
    case SaleStatusFilter::refunded:
      return QStringLiteral("refunded");
    case SaleStatusFilter::completed:
      return QStringLiteral("completed");
    case SaleStatusFilter::all:
      break;
  }
  return QStringLiteral("all");
}

QString SalesPageState::body() const {
  const bool loading = list_ && list_->loading();
  const bool failed = list_ && !list_->error().isEmpty();
  if (lastItems_.empty() && failed) return QStringLiteral("error");
  if (lastItems_.empty() && loading) return QStringLiteral("loading");
  if (lastItems_.empty()) return QStringLiteral("empty");
  return QStringLiteral("list");
}

bool SalesPageState::filtered() const {
  return !filters_.query.isEmpty() || filters_.customerId || filters_.sellerName ||
         filters_.status != SaleStatusFilter::all;
}

template <class F>
void SalesPageState::update(F change) {
  SalesQuery next = filters_;
  change(next);
  next.limit = kPageSize;
  if (next == filters_) return;
  filters_ = std::move(next);
  follow();
}

void SalesPageState::setSearch(const QString& text) {
  const QString trimmed = text.trimmed();
  update([&](SalesQuery& q) { q.query = trimmed; });
}

void SalesPageState::chooseStatus(const QString& status) {
  SaleStatusFilter s = SaleStatusFilter::all;
  if (status == QLatin1String("cancelled")) s = SaleStatusFilter::cancelled;
  if (status == QLatin1String("refunded")) s = SaleStatusFilter::refunded;
  update([&](SalesQuery& q) { q.status = s; });
}

void SalesPageState::setCustomer(const QString& id, const QString& name) {
  customerName_ = name;
  update([&](SalesQuery& q) { q.customerId = id; });
  emit changed();
}

void SalesPageState::clearCustomer() {
  customerName_.clear();
  update([](SalesQuery& q) { q.customerId.reset(); });
  emit changed();
}

void SalesPageState::setSeller(const QString& name) {
  update([&](SalesQuery& q) { q.sellerName = name; });
}

void SalesPageState::clearSeller() {
  update([](SalesQuery& q) { q.sellerName.reset(); });
}

void SalesPageState::nearEnd() {
  if (!moreMayCome()) return;
  filters_.limit += kPageSize;
  follow();
}

void SalesPageState::follow() {
  if (ref_) {
    list_ = salesQueryProvider(*ref_, filters_);
    connect(list_.get(), &SignedInListBase::changed, this, &SalesPageState::listChanged);
    // A list already known (nothing to load) is taken at once.
    if (!list_->loading()) lastItems_ = list_->value();
  }
  rebuild();
  emit changed();
}

void SalesPageState::listChanged() {
  // The previous rows stay until the new query has answered; a failed one keeps them.
  if (!list_->loading() && list_->error().isEmpty()) lastItems_ = list_->value();
  rebuild();
  emit changed();
}

std::vector<SalesEntry> SalesPageState::groupedEntries() const {
  const bool loading = list_ && list_->loading();
  return groupByDay(lastItems_, moreMayCome() || loading);
}

std::unique_ptr<AppLocalizations> SalesPageState::l10n() const { return lookupAppLocalizations(QLocale(language_)); }

void SalesPageState::rebuild() {
  const std::unique_ptr<AppLocalizations> l = l10n();
  const MoneyFormatter money(language_);
  const QDateTime now = ref_ ? ref_->get(clockProvider).now() : QDateTime::currentDateTime();
  QList<QVariantMap> rows;
  bool first = true;
  // Every row carries every role, so that the view's properties are always set.
  const QVariantMap blank{{QStringLiteral("label"), QString()},    {QStringLiteral("total"), QString()},
                          {QStringLiteral("first"), false},        {QStringLiteral("saleId"), QString()},
                          {QStringLiteral("number"), QString()},   {QStringLiteral("amount"), QString()},
                          {QStringLiteral("cancelled"), false},    {QStringLiteral("icon"), QString()},
                          {QStringLiteral("when"), QString()},     {QStringLiteral("status"), QString()},
                          {QStringLiteral("tone"), QString()},     {QStringLiteral("methods"), QString()},
                          {QStringLiteral("customer"), QString()}, {QStringLiteral("divider"), false}};
  const auto filled = [&blank](const QVariantMap& values) {
    QVariantMap row = blank;
    row.insert(values);
    return row;
  };
  for (const SalesEntry& entry : groupedEntries()) {
    if (const auto* day = std::get_if<SalesDayEntry>(&entry)) {
      rows << filled(QVariantMap{{QStringLiteral("kind"), QStringLiteral("day")},
                                 {QStringLiteral("key"), QStringLiteral("day:") + day->day.toString(Qt::ISODate)},
                                 {QStringLiteral("label"), salesDayLabel(day->day, now, *l, language_)},
                                 {QStringLiteral("total"), day->total ? money.format(*day->total) : QString()},
                                 {QStringLiteral("first"), first}});
      first = false;
      continue;
    }
    const auto& sale = std::get<SalesSaleEntry>(entry);
    const SaleListItem& item = sale.item;
    const bool cancelled = item.sale.status == kCancelled;
    const SaleStatusLook look = saleStatusOf(item);
    QString customer;
    if (item.sale.customerName) {
      customer = *item.sale.customerName;
      if (item.sale.sellerName) customer += QStringLiteral(" · ") + *item.sale.sellerName;
    }
    QString word = statusText(*l, look.word);
    word.replace(QLatin1Char(' '), QChar(0x00A0));
    rows << filled(QVariantMap{{QStringLiteral("kind"), QStringLiteral("sale")},
                               {QStringLiteral("key"), QStringLiteral("sale:") + item.sale.id},
                               {QStringLiteral("saleId"), item.sale.id},
                               {QStringLiteral("number"), item.sale.number},
                               {QStringLiteral("amount"), money.format(item.sale.total)},
                               {QStringLiteral("cancelled"), cancelled},
                               {QStringLiteral("icon"), cancelled           ? QStringLiteral("cancelled")
                                                        : item.refunded > 0 ? QStringLiteral("refunded")
                                                                            : QStringLiteral("receipt")},
                               {QStringLiteral("when"), hourMinute(item.sale.createdAt) + QStringLiteral(" · ") +
                                                            l->itemsCount(item.itemCount)},
                               {QStringLiteral("status"), word},
                               {QStringLiteral("tone"), saleToneName(look.tone)},
                               {QStringLiteral("methods"), saleMethodText(item)},
                               {QStringLiteral("customer"), customer},
                               {QStringLiteral("divider"), !sale.lastOfDay}});
  }
  entries_->setRows(std::move(rows));
}

void SalesPageState::submitCode(const QString& code) { runDetached(lookUpCode(code)); }

QCoro::Task<void> SalesPageState::lookUpCode(QString code) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<SalesPageState> self(this);
  auto find = ref_->get(saleServiceProvider).findByNumber(user->storeId, code);
  const std::optional<Sale> sale = co_await find;
  if (!self || !onScreen_) co_return;
  if (sale) {
    emit navigate(Routes::saleDetail(sale->id));
    co_return;
  }
  update([&](SalesQuery& q) { q.query = code; });
  emit problem(l10n()->ticketNotFound());
}

void SalesPageState::pickSeller() { runDetached(readSellers()); }

QCoro::Task<void> SalesPageState::readSellers() {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<SalesPageState> self(this);
  auto read = ref_->get(saleServiceProvider).sellerNames(user->storeId);
  const QStringList names = co_await read;
  if (!self || !onScreen_) co_return;
  emit sellersReady(names);
}

// --- CustomerFilterSheetState ---

CustomerFilterSheetState::CustomerFilterSheetState(QObject* parent) : QObject(parent) {}

CustomerFilterSheetState::~CustomerFilterSheetState() = default;

void CustomerFilterSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CustomerFilterSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  follow();
}

void CustomerFilterSheetState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  follow();
}

void CustomerFilterSheetState::follow() {
  if (ref_) {
    list_ = customersSearchProvider(*ref_, query_);
    connect(list_.get(), &SignedInListBase::changed, this, &CustomerFilterSheetState::changed);
  }
  emit changed();
}

QVariantList CustomerFilterSheetState::rows() const {
  QVariantList rows;
  if (!list_) return rows;
  for (const CustomerWithDebt& c : list_->value())
    rows << QVariantMap{{QStringLiteral("id"), c.customer.id},
                        {QStringLiteral("name"), c.customer.name},
                        {QStringLiteral("phone"), c.customer.phone.value_or(QString())}};
  return rows;
}
