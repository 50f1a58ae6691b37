/*
 * Turns the sales of the signed-in account into the rows of a history page, grouped by local day.
 * A changed filter or limit goes through follow(), which opens a new live query; its answer is
 * kept in lastItems_, and rebuild() formats that into rows which SalesEntriesModel compares with
 * those it shows, so views mostly hear of small changes. The old rows stay until the new answer is
 * in. No query runs until setServices has found a container. Language and midnight changes format
 * the same sales again. A smaller state runs the customer search of the filter sheet.
 */
#include "features/pos/application/sales_history/sales_history.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QStringBuilder>

#include <algorithm>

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
#include "l10n/message_keys.h"

namespace {

const QString kCancelled = QStringLiteral("cancelled");

// Sales are grouped by the device's day, not the UTC one: with local time an hour ahead, a sale at
// 23:30 UTC belongs to the next day.
QDate localDayOf(const QDateTime& time) { return time.toLocalTime().date(); }

QString upperFirst(QString text) {
  if (!text.isEmpty()) text.replace(0, 1, text.at(0).toUpper());
  return text;
}

}  // namespace

namespace {

// One day band over items[begin, end): its day and the takings shown for it.
struct DayBand {
  QDate day;
  // None when every sale of the day is cancelled, or when the day may go on beyond the loaded
  // sales.
  std::optional<qint64> total;
  std::size_t begin;
  std::size_t end;
};

// Cuts the list into runs of neighbouring sales with the same local day. The items must be sorted
// by time: a day split in two places would give two bands, and so two rows with the same key. The
// bands follow each other without gaps and cover every item.
std::vector<DayBand> dayBands(const std::vector<SaleListItem>& items, bool incomplete) {
  std::vector<DayBand> out;
  std::size_t i = 0;
  while (i < items.size()) {
    const QDate day = localDayOf(items[i].sale.createdAt);
    std::size_t end = i + 1;
    while (end < items.size() && localDayOf(items[end].sale.createdAt) == day) ++end;
    qint64 total = 0;
    bool anyKept = false;
    for (std::size_t k = i; k < end; ++k) {
      // Cancelled sales keep their row but add no takings: 1500 kept and 700 cancelled make 1500.
      if (items[k].sale.status == kCancelled) continue;
      total = (Money(total) + Money(items[k].sale.total)).centimes();
      anyKept = true;
    }
    // A day with nothing but cancelled sales gets no total instead of a 0. The last band gets none
    // while the list is incomplete, because the next page may bring more sales of that day and the
    // sum would be too low.
    const bool shown = anyKept && (end < items.size() || !incomplete);
    out.push_back(DayBand{day, shown ? std::optional<qint64>(total) : std::nullopt, i, end});
    i = end;
  }
  return out;
}

// "day:" and the ISO date, written directly (QDate::toString goes through the calendar's
// formatter); a year outside 0 to 9999 takes Qt's own form.
QString dayKey(const QDate& day) {
  const int y = day.year();
  if (y < 0 || y > 9999) return QStringLiteral("day:") + day.toString(Qt::ISODate);
  const int m = day.month();
  const int d = day.day();
  // For 5 June 2025 the year gives 2, 0, 2, 5, the month 0 and 6, the day 0 and 5:
  // "day:2025-06-05", 14 characters. The array has room for four year digits, hence the range
  // check above.
  const QChar text[14] = {u'd',
                          u'a',
                          u'y',
                          u':',
                          QChar(u'0' + y / 1000),
                          QChar(u'0' + y / 100 % 10),
                          QChar(u'0' + y / 10 % 10),
                          QChar(u'0' + y % 10),
                          u'-',
                          QChar(u'0' + m / 10),
                          QChar(u'0' + m % 10),
                          u'-',
                          QChar(u'0' + d / 10),
                          QChar(u'0' + d % 10)};
  return QString(text, 14);
}

// "09:05 · " and the item count, in one string.
QString whenText(const QDateTime& time, const QString& count) {
  const QTime t = time.toLocalTime().time();
  // Five characters for the time and three for the spaced dot make the 8. The string starts
  // uninitialized, so each position has to be written below.
  QString out(8 + count.size(), Qt::Uninitialized);
  QChar* c = out.data();
  *c++ = QChar(u'0' + t.hour() / 10);
  *c++ = QChar(u'0' + t.hour() % 10);
  *c++ = u':';
  *c++ = QChar(u'0' + t.minute() / 10);
  *c++ = QChar(u'0' + t.minute() % 10);
  *c++ = u' ';
  *c++ = QChar(0x00B7);
  *c++ = u' ';
  std::copy(count.begin(), count.end(), c);
  return out;
}

}  // namespace

// Flattens the bands into one list, each day entry followed by its sales; the flag on a sale is
// true for the last one of its day. Pass incomplete when more sales may follow those given.
std::vector<SalesEntry> groupByDay(const std::vector<SaleListItem>& items, bool incomplete) {
  std::vector<SalesEntry> out;
  for (const DayBand& band : dayBands(items, incomplete)) {
    out.emplace_back(SalesDayEntry{band.day, band.total});
    for (std::size_t k = band.begin; k < band.end; ++k) out.emplace_back(SalesSaleEntry{items[k], k + 1 == band.end});
  }
  return out;
}

// The first match wins, so a cancellation hides a refund and a refund hides open credit. On a
// total of 1500, a refund of 500 and one of 1500 get the same word, but the tones accent and
// danger.
SaleStatusLook saleStatusOf(const SaleListItem& item) {
  if (item.sale.status == kCancelled) return {l10n::MessageKey("statusCancelled"), SaleTone::danger};
  if (item.refunded > 0 && item.refunded < item.sale.total)
    return {l10n::MessageKey("saleStatusRefunded"), SaleTone::accent};
  if (item.refunded > 0) return {l10n::MessageKey("saleStatusRefunded"), SaleTone::danger};
  if (item.credit > 0) return {l10n::MessageKey("saleStatusCredit"), SaleTone::accent};
  return {l10n::MessageKey("saleStatusPaid"), SaleTone::success};
}

QString saleToneName(SaleTone tone) {
  // Without a default case the compiler can warn when a tone is added and not handled here; such a
  // tone would read as success.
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

// A sale with credit names just the methods in paidMethods; once cancelled it goes back to the
// full text.
QString saleMethodText(const SaleListItem& item) {
  if (item.sale.status != kCancelled && item.credit > 0) return item.paidMethods;
  return item.methods;
}

QString hourMinute(const QDateTime& time) {
  const QTime t = time.toLocalTime().time();
  const QChar text[5] = {QChar(u'0' + t.hour() / 10), QChar(u'0' + t.hour() % 10), QChar(u':'),
                         QChar(u'0' + t.minute() / 10), QChar(u'0' + t.minute() % 10)};
  return QString(text, 5);
}

// Compares calendar dates, not elapsed hours: at 00:01 a sale made at 23:50 is already
// yesterday's. Yesterday is tested before the year, so on 1 January the day before still gets that
// word and not a full date.
QString salesDayLabel(const QDate& day, const QDateTime& now, const AppLocalizations& l10n, const QString& language) {
  const QDate today = now.toLocalTime().date();
  if (day == today) return upperFirst(l10n.periodToday());
  if (day == today.addDays(-1)) return upperFirst(l10n.periodYesterday());
  if (day.year() == today.year()) return upperFirst(TvDates::longDay(day, language));
  return upperFirst(TvDates::dayMonthYear(day, language));
}

// --- SalesEntriesModel ---

const QStringList& SalesEntriesModel::roles() {
  // A name's position is its role number counted from Qt::UserRole, and data() switches on the
  // same numbers. Adding or moving a name here needs the same change there.
  static const QStringList names{
      QStringLiteral("kind"),      QStringLiteral("key"),     QStringLiteral("label"),    QStringLiteral("total"),
      QStringLiteral("first"),     QStringLiteral("saleId"),  QStringLiteral("number"),   QStringLiteral("amount"),
      QStringLiteral("cancelled"), QStringLiteral("icon"),    QStringLiteral("when"),     QStringLiteral("status"),
      QStringLiteral("tone"),      QStringLiteral("methods"), QStringLiteral("customer"), QStringLiteral("divider")};
  return names;
}

SalesEntriesModel::SalesEntriesModel(QObject* parent) : QAbstractListModel(parent) {}

// Brings the shown rows to the given ones with as few notices as it can, since a reset makes a
// view build everything again. Rows are matched by key, so a key must stand for one row. An empty
// model is filled at once, a list that begins with the shown rows is updated and extended, and
// anything else is merged by removals and insertions, with a reset as the last resort.
// countChanged is emitted only when the final count differs.
void SalesEntriesModel::setRows(QList<SalesRow> rows) {
  const int before = int(rows_.size());
  if (rows_.isEmpty()) {
    // Nothing to keep: every row is new, told as one insertion.
    if (rows.isEmpty()) return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    rows_ = std::move(rows);
    endInsertRows();
    emit countChanged();
    return;
  }
  // The rows shown, in order, begin the new list (the same list again, a page added): they
  // are updated in place and the rest goes in after them, with no look-up of keys.
  const auto shownFirst = [&] {
    // Checked first so that rows[i] stays in range below; a shorter list cannot hold all the shown
    // rows anyway.
    if (rows.size() < rows_.size()) return false;
    for (qsizetype i = 0; i < rows_.size(); ++i)
      if (rows_[i].key != rows[i].key) return false;
    return true;
  };
  if (shownFirst()) {
    for (int i = 0; i < before; ++i) {
      if (!(rows_[i] == rows[i])) {
        rows_[i] = std::move(rows[i]);
        emit dataChanged(index(i), index(i));
      }
    }
    if (rows.size() > before) {
      beginInsertRows({}, before, int(rows.size()) - 1);
      // The tail can be moved out because this branch returns without reading rows again.
      rows_.append(
          QList<SalesRow>(std::make_move_iterator(rows.begin() + before), std::make_move_iterator(rows.end())));
      endInsertRows();
      emit countChanged();
    }
    return;
  }
  QSet<QString> fresh;
  fresh.reserve(rows.size());
  for (const SalesRow& r : rows) fresh.insert(r.key);
  // Rows whose keys are gone, from the end so that the indexes stay true.
  for (int i = int(rows_.size()) - 1; i >= 0; --i) {
    if (fresh.contains(rows_[i].key)) continue;
    // Neighbouring gone rows leave in one removal. With A B C D shown and A and D staying, i stops
    // at C, first reaches B, and one notice covers 1 to 2.
    int first = i;
    while (first > 0 && !fresh.contains(rows_[first - 1].key)) --first;
    beginRemoveRows({}, first, i);
    rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
    endRemoveRows();
    i = first;
  }
  // Taken after the removals and before the insertions, so it names exactly the old rows still
  // present and not those inserted below.
  QSet<QString> kept;
  kept.reserve(rows_.size());
  for (const SalesRow& r : rows_) kept.insert(r.key);
  // Before each step the first i shown rows already match the given ones. With A D kept and A B C
  // D given, A matches, B and C go in together at 1, and i continues at 3, where D now stands.
  for (int i = 0; i < int(rows.size());) {
    if (i < int(rows_.size()) && rows_[i].key == rows[i].key) {
      if (!(rows_[i] == rows[i])) {
        rows_[i] = rows[i];
        emit dataChanged(index(i), index(i));
      }
      ++i;
      continue;
    }
    if (kept.contains(rows[i].key)) {
      // A kept row moved: start the list afresh.
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      if (int(rows_.size()) != before) emit countChanged();
      return;
    }
    // New rows up to the next kept one go in together.
    int end = i + 1;
    while (end < int(rows.size()) && !kept.contains(rows[end].key)) ++end;
    beginInsertRows({}, i, end - 1);
    // Copied: a later moved row starts the list afresh from every row given.
    rows_.insert(i, end - i, SalesRow());
    // The blank rows are filled before endInsertRows, because views may read them as soon as that
    // notice goes out.
    std::copy(rows.begin() + i, rows.begin() + end, rows_.begin() + i);
    endInsertRows();
    i = end;
  }
  // With unique keys nothing is left over here; this cuts off the surplus when the shown rows held
  // a key twice.
  if (rows_.size() > rows.size()) {
    beginRemoveRows({}, int(rows.size()), int(rows_.size()) - 1);
    rows_.resize(rows.size());
    endRemoveRows();
  }
  if (int(rows_.size()) != before) emit countChanged();
}

// A flat list: an item has no children, so a valid parent gets 0.
int SalesEntriesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant SalesEntriesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SalesRow& r = rows_[index.row()];
  // In the order of roles().
  switch (role - Qt::UserRole) {
    case 0:
      return r.kind;
    case 1:
      return r.key;
    case 2:
      return r.label;
    case 3:
      return r.total;
    case 4:
      return r.first;
    case 5:
      return r.saleId;
    case 6:
      return r.number;
    case 7:
      return r.amount;
    case 8:
      return r.cancelled;
    case 9:
      return r.icon;
    case 10:
      return r.when;
    case 11:
      return r.status;
    case 12:
      return r.tone;
    case 13:
      return r.methods;
    case 14:
      return r.customer;
    case 15:
      return r.divider;
  }
  return {};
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
  // The first container found is kept for good; a later services object is stored and announced
  // but does not replace ref_.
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
  // The words change but not the sales, so no new query is needed. The row keys hold no translated
  // text, and the model can therefore update the rows in place.
  rebuild();
  emit changed();
}

void SalesPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  // The code look-up and the seller list read this after their queries answer, and drop the answer
  // when the page is off screen.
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

// Rows take precedence: an error or a running load is reported only while there is nothing to
// show, so a failed refresh does not wipe the list.
QString SalesPageState::body() const {
  const bool loading = list_ && list_->loading();
  const bool failed = list_ && !list_->error().isEmpty();
  if (lastItems().empty() && failed) return QStringLiteral("error");
  if (lastItems().empty() && loading) return QStringLiteral("loading");
  if (lastItems().empty()) return QStringLiteral("empty");
  return QStringLiteral("list");
}

bool SalesPageState::filtered() const {
  return !filters_.query.isEmpty() || filters_.customerId || filters_.sellerName ||
         filters_.status != SaleStatusFilter::all;
}

// The filter setters all pass through here. The change is made on a copy, so one that alters
// nothing stops before a new query is opened. The limit returns to one page, because pages loaded
// under the old filter say nothing about the new one.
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
  // Trimmed before the comparison in update(), so a space typed at the end starts no query.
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
  // Set before update(), since follow() emits changed and a listener may read the name then. The
  // emit at the end covers a new name for the same id, where update() returns early.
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

// Loads more by raising the limit, not by an offset: the second query asks for two pages from the
// top. Its answer normally begins with the rows already shown, the case setRows handles without
// looking up keys.
void SalesPageState::nearEnd() {
  if (!moreMayCome()) return;
  filters_.limit += kPageSize;
  follow();
}

// Puts a query for the current filters in place of the previous one. While it loads, lastItems_
// still holds the older answer and the page goes on showing it.
void SalesPageState::follow() {
  if (ref_) {
    list_ = salesQueryProvider(*ref_, filters_);
    connect(list_.get(), &SignedInQueryBase::changed, this, &SalesPageState::listChanged);
    // A list already known (nothing to load) is taken at once.
    if (!list_->loading()) lastItems_ = list_->shared();
  }
  rebuild();
  emit changed();
}

void SalesPageState::listChanged() {
  // The previous rows stay until the new query has answered; a failed one keeps them.
  if (!list_->loading() && list_->error().isEmpty()) lastItems_ = list_->shared();
  // Needed even when lastItems_ has not changed, because the last day's total also depends on
  // whether the list is loading.
  rebuild();
  emit changed();
}

std::vector<SalesEntry> SalesPageState::groupedEntries() const {
  // While a query runs, the items may be an earlier answer, so the last day counts as incomplete
  // and shows no total.
  const bool loading = list_ && list_->loading();
  return groupByDay(lastItems(), moreMayCome() || loading);
}

std::unique_ptr<AppLocalizations> SalesPageState::l10n() const { return lookupAppLocalizations(QLocale(language_)); }

// Formats all rows again from lastItems_, the language and the present day, then leaves it to the
// model to find what differs. It can run before a container is attached, and then has no list to
// consult.
void SalesPageState::rebuild() {
  const std::unique_ptr<AppLocalizations> l = l10n();
  const MoneyFormatter money(language_);
  // setLanguage may come before the services, so the system time fills in until the container's
  // clock is there.
  const QDateTime now = ref_ ? ref_->get(clockProvider).now() : QDateTime::currentDateTime();
  const bool loading = list_ && list_->loading();
  // The bands index the rows shown (groupedEntries would copy every sale).
  const std::vector<SaleListItem>& items = lastItems();
  const std::vector<DayBand> bands = dayBands(items, moreMayCome() || loading);
  // The status words and the item counts repeat from row to row: each is written once here.
  std::vector<std::pair<l10n::MessageKey, QString>> statuses;
  QHash<qint64, QString> counts;
  QList<SalesRow> rows;
  rows.reserve(qsizetype(bands.size() + items.size()));
  bool first = true;
  for (const DayBand& band : bands) {
    SalesRow day;
    day.kind = QStringLiteral("day");
    // The "day:" and "sale:" prefixes keep both kinds of key apart in the one model.
    day.key = dayKey(band.day);
    day.label = salesDayLabel(band.day, now, *l, language_);
    if (band.total) day.total = money.format(*band.total);
    day.first = first;
    first = false;
    rows.push_back(std::move(day));
    for (std::size_t k = band.begin; k < band.end; ++k) {
      const SaleListItem& item = items[k];
      SalesRow row;
      const bool cancelled = item.sale.status == kCancelled;
      const SaleStatusLook look = saleStatusOf(item);
      // The seller appears after the customer's name, as in "name · seller"; a sale without a
      // customer leaves this text empty.
      if (item.sale.customerName) {
        row.customer = item.sale.sellerName ? *item.sale.customerName % QStringLiteral(" · ") % *item.sale.sellerName
                                            : *item.sale.customerName;
      }
      // A plain search is enough: saleStatusOf knows four words, so the vector holds four entries
      // at most.
      auto status = std::find_if(statuses.begin(), statuses.end(), [&](const auto& s) { return s.first == look.word; });
      if (status == statuses.end()) {
        QString text = l->text(look.word);
        // Non-breaking spaces keep a status of several words on one line.
        text.replace(QLatin1Char(' '), QChar(0x00A0));
        status = statuses.insert(statuses.end(), {look.word, std::move(text)});
      }
      row.status = status->second;
      row.kind = QStringLiteral("sale");
      // A view, not a QString: two QStrings are joined by copying the first and appending.
      row.key = QStringView(u"sale:") % item.sale.id;
      row.saleId = item.sale.id;
      row.number = item.sale.number;
      row.amount = money.format(item.sale.total);
      row.cancelled = cancelled;
      // Cancelled goes before refunded, the same order as in saleStatusOf, so icon and status
      // agree.
      row.icon = cancelled           ? QStringLiteral("cancelled")
                 : item.refunded > 0 ? QStringLiteral("refunded")
                                     : QStringLiteral("receipt");
      auto count = counts.constFind(item.itemCount);
      if (count == counts.constEnd()) count = counts.insert(item.itemCount, l->itemsCount(item.itemCount));
      row.when = whenText(item.sale.createdAt, *count);
      row.tone = saleToneName(look.tone);
      row.methods = saleMethodText(item);
      // The last sale of a day gets no divider, as the next day's heading or the end of the list
      // follows.
      row.divider = k + 1 != band.end;
      rows.push_back(std::move(row));
    }
  }
  entries_->setRows(std::move(rows));
}

void SalesPageState::openSale(const QString& saleId) { emit navigate(Routes::saleDetail(saleId)); }

void SalesPageState::submitCode(const QString& code) { runDetached(lookUpCode(code)); }

// The code is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait. It does nothing without a container or a signed-in
// user.
QCoro::Task<void> SalesPageState::lookUpCode(QString code) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<SalesPageState> self(this);
  auto find = ref_->get(saleServiceProvider).findByNumber(user->storeId, code);
  const std::optional<Sale> sale = co_await find;
  // The page may be destroyed during the wait; self is then null and must be tested before the
  // member onScreen_ is touched. An answer that comes after the user has left the page must not
  // navigate.
  if (!self || !onScreen_) co_return;
  if (sale) {
    emit navigate(Routes::saleDetail(sale->id));
    co_return;
  }
  // No sale has this number, so the code becomes the search text and the list shows what matches
  // it, along with the message.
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
  // The same guard as in lookUpCode: first that the page still exists, then that it is on screen.
  if (!self || !onScreen_) co_return;
  emit sellersReady(names);
}

// --- CustomerFilterSheetState ---

CustomerFilterSheetState::CustomerFilterSheetState(QObject* parent) : QObject(parent) {}

CustomerFilterSheetState::~CustomerFilterSheetState() = default;

void CustomerFilterSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // As on the page, the first container found is kept.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void CustomerFilterSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // Starts with query_ as it stands, so text set before the services arrived is searched now.
  follow();
}

void CustomerFilterSheetState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  follow();
}

// Each new text opens a search and drops the previous one. Unlike the page, the sheet keeps no
// earlier answer: rows() reads the new list even while it loads.
void CustomerFilterSheetState::follow() {
  if (ref_) {
    list_ = customersSearchProvider(*ref_, query_);
    connect(list_.get(), &SignedInQueryBase::changed, this, &CustomerFilterSheetState::changed);
  }
  emit changed();
}

// Built afresh on each call, and empty until a container is attached. A customer without a phone
// gets an empty string, so each row has the same three keys.
QVariantList CustomerFilterSheetState::rows() const {
  QVariantList rows;
  if (!list_) return rows;
  for (const CustomerWithDebt& c : list_->value())
    rows << QVariantMap{{QStringLiteral("id"), c.customer.id},
                        {QStringLiteral("name"), c.customer.name},
                        {QStringLiteral("phone"), c.customer.phone.value_or(QString())}};
  return rows;
}
