/*
 * Backs the expenses page and its entry sheet, turning stored expenses into display-ready values
 * and passing additions and removals to the repository. Both objects stay inert until setServices
 * finds a container and attaches it, after which one changed signal makes QML read the properties
 * again. The page holds a live query for one month and replaces it when the month moves; totals,
 * categories and rows are computed from that list on demand. Writes run as detached coroutines,
 * which check through a QPointer that their object still exists before touching it after a wait.
 */
#include "features/expenses/application/expenses_page_state.h"

#include <QtCore/QLocale>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/expenses/data/expense_repository.h"
#include "features/pos/application/payment_choice.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/domain/pos_models.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

namespace {

// Asked for on each use and not cached here, so texts built after a language change use the new
// locale.
QString languageOf(ServiceContainer& ref) { return ref.get(preferencesProvider).locale(); }

std::unique_ptr<AppLocalizations> localizations(ServiceContainer& ref) {
  return lookupAppLocalizations(QLocale(languageOf(ref)));
}

QDate firstOf(const QDate& day) { return QDate(day.year(), day.month(), 1); }

QStringList suggestions(const AppLocalizations& l) {
  return {l.expenseRent(),     l.expenseElectricity(), l.expenseWater(), l.expenseSalaries(), l.expenseTransport(),
          l.expenseInternet(), l.expenseMaintenance(), l.expenseTaxes(), l.expenseOther()};
}

}  // namespace

// Going to the first of the month before adding keeps addMonths from clamping a day such as the
// 31st. A step too far is refused, not shortened: from January with today in March, n = 5 gives
// June, so the result stays 1 January.
QDate shiftedExpenseMonth(const QDate& month, int n, const QDate& today) {
  const QDate shifted = firstOf(month).addMonths(n);
  if (shifted > firstOf(today)) return firstOf(month);
  return shifted;
}

// New categories are appended as they are met, and the stable sort keeps that order for equal
// totals. Rent 500, water 200, rent 300, taxes 200 becomes rent 800, water 200, taxes 200.
std::vector<std::pair<QString, qint64>> expenseCategoryTotals(const std::vector<Expense>& expenses) {
  std::vector<std::pair<QString, qint64>> out;
  for (const Expense& e : expenses) {
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == e.category; });
    if (it == out.end())
      out.emplace_back(e.category, e.amount);
    else
      it->second += e.amount;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

QStringList expenseChipTexts(const QStringList& used, const QStringList& suggestions) {
  QStringList out;
  for (const QString& text : used + suggestions)
    if (!out.contains(text)) out << text;
  return out;
}

// ---- the page

ExpensesPageState::ExpensesPageState(QObject* parent) : QObject(parent) {}

ExpensesPageState::~ExpensesPageState() = default;

void ExpensesPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once: after a container has been found, a later services object is stored but does
  // not replace ref_.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void ExpensesPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // Must be set before follow(), which queries whatever month_ holds. From here on month_ is a
  // first of the month, which shift() and atCurrentMonth() rely on in their comparisons.
  month_ = firstOf(ref.get(clockProvider).now().date());
  follow();
}

void ExpensesPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void ExpensesPageState::follow() {
  if (!ref_) return;
  // Assigning the new query destroys the previous one and with it its connection, so an old month
  // can no longer signal this page.
  list_ = expensesMonthProvider(*ref_, month_);
  connect(list_.get(), &SignedInQueryBase::changed, this, &ExpensesPageState::changed);
  emit changed();
}

// Returns a reference into the current query, or to a shared empty list before attaching. Don't
// keep it across follow(), which replaces the query.
const std::vector<Expense>& ExpensesPageState::expenses() const {
  static const std::vector<Expense> none;
  return list_ ? list_->value() : none;
}

QString ExpensesPageState::monthTitle() const {
  return ref_ ? TvDates::monthYear(month_, languageOf(*ref_)) : QString();
}

bool ExpensesPageState::atCurrentMonth() const {
  return ref_ && month_ >= firstOf(ref_->get(clockProvider).now().date());
}

// The running sum is kept in WideInt and narrowed once at the end, so the additions themselves are
// not done in qint64.
qint64 ExpensesPageState::total() const {
  WideInt sum = 0;
  for (const Expense& e : expenses()) sum += e.amount;
  return narrowToInt64(sum);
}

QString ExpensesPageState::totalText() const {
  return ref_ ? MoneyFormatter(languageOf(*ref_)).format(total()) : QString();
}

// The share is measured against the whole month, not the four categories shown: 800 out of 1000
// gives 0.8, and with a fifth category the shares may add up to less than 1. A sum of zero gives
// 0.0 instead of a division by zero.
QVariantList ExpensesPageState::categories() const {
  QVariantList out;
  if (!ref_) return out;
  const MoneyFormatter money(languageOf(*ref_));
  const qint64 sum = total();
  const auto totals = expenseCategoryTotals(expenses());
  for (std::size_t i = 0; i < totals.size() && i < 4; ++i)
    out << QVariantMap{{QStringLiteral("category"), totals[i].first},
                       {QStringLiteral("amountText"), money.format(totals[i].second)},
                       {QStringLiteral("share"), sum > 0 ? double(totals[i].second) / double(sum) : 0.0}};
  return out;
}

QVariantList ExpensesPageState::rows() const {
  QVariantList out;
  if (!ref_) return out;
  const MoneyFormatter money(languageOf(*ref_));
  for (const Expense& e : expenses()) {
    // The subtitle is day and payment method, with the note as a third part only when the expense
    // has one.
    QStringList parts{TvDates::short_(e.spentOn), e.methodName};
    if (e.note) parts << *e.note;
    out << QVariantMap{{QStringLiteral("id"), e.id},
                       {QStringLiteral("category"), e.category},
                       {QStringLiteral("subtitle"), parts.join(QStringLiteral("  ·  "))},
                       {QStringLiteral("amountText"), QStringLiteral("- ") + money.format(e.amount)}};
  }
  return out;
}

void ExpensesPageState::back(bool rightToLeft) { shift(rightToLeft ? 1 : -1); }

void ExpensesPageState::forward(bool rightToLeft) { shift(rightToLeft ? -1 : 1); }

void ExpensesPageState::shift(int months) {
  if (!ref_) return;
  const QDate next = shiftedExpenseMonth(month_, months, ref_->get(clockProvider).now().date());
  // A refused step returns the month already shown, so the running query is kept and nothing is
  // signalled.
  if (next == month_) return;
  month_ = next;
  follow();
}

std::optional<Expense> ExpensesPageState::listed(const QString& expenseId) const {
  for (const Expense& e : expenses())
    if (e.id == expenseId) return e;
  return std::nullopt;
}

QVariant ExpensesPageState::details(const QString& expenseId) const {
  const std::optional<Expense> e = listed(expenseId);
  if (!e || !ref_) return QVariant();
  return QVariantMap{{QStringLiteral("category"), e->category},
                     {QStringLiteral("amountText"), MoneyFormatter(languageOf(*ref_)).format(e->amount)},
                     {QStringLiteral("dayText"), TvDates::short_(e->spentOn)},
                     {QStringLiteral("method"), e->methodName},
                     {QStringLiteral("recordedAt"), formatDateTime(e->createdAt)},
                     {QStringLiteral("note"), e->note.value_or(QString())}};
}

// Takes a copy of the expense before the coroutine starts, because the list may change during the
// removal. An id that is not listed does nothing.
void ExpensesPageState::remove(const QString& expenseId) {
  if (std::optional<Expense> e = listed(expenseId)) runDetached(removing(std::move(*e)));
}

QCoro::Task<void> ExpensesPageState::removing(Expense expense) {
  QPointer<ExpensesPageState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  // The message is fetched before the wait, so the failure path needs neither the page nor the
  // container to build it.
  const QString failure = localizations(*ref)->errorUnknown();
  bool failed = false;
  try {
    auto task = ref->get(expenseRepositoryProvider).remove(*user, expense);
    co_await task;
  } catch (...) {
    logUncaught(std::current_exception());
    failed = true;
  }
  // No notice on success: the list drops the expense by itself.
  if (failed && self && self->onScreen_) emit self->problem(failure);
}

// ---- the sheet

ExpenseSheetState::ExpenseSheetState(QObject* parent) : QObject(parent) {}

ExpenseSheetState::~ExpenseSheetState() = default;

void ExpenseSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// ref_ has to be set before loadCategories() starts, since the coroutine reads it at once.
// Listening to the payment methods lets the method chips and canSave update when those load or
// change.
void ExpenseSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  day_ = ref.get(clockProvider).now();
  connect(ref.read(paymentMethodsProvider).get(), &SignedInQueryBase::changed, this, &ExpenseSheetState::changed);
  runDetached(loadCategories());
  emit changed();
}

QCoro::Task<void> ExpenseSheetState::loadCategories() {
  QPointer<ExpenseSheetState> self(this);
  ServiceContainer* ref = ref_;
  if (!ref) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  QStringList used;
  try {
    auto task = ref->get(expenseRepositoryProvider).usedCategories(user->storeId);
    used = co_await task;
  } catch (...) {
    // Only the suggestions then.
    logUncaught(std::current_exception());
  }
  // The sheet may have been closed or destroyed during the wait; the categories are then dropped.
  if (!self || !self->onScreen_) co_return;
  self->used_ = used;
  emit self->changed();
}

void ExpenseSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void ExpenseSheetState::setCategory(const QString& v) {
  // Cut before comparing, so typing beyond the limit leaves the value equal and sends no signal.
  const QString cut = v.left(kCategoryMax);
  if (cut == category_) return;
  category_ = cut;
  emit changed();
}

void ExpenseSheetState::setAmount(const QString& v) {
  if (v == amount_) return;
  amount_ = v;
  emit changed();
}

void ExpenseSheetState::setNote(const QString& v) {
  if (v == note_) return;
  note_ = v;
  emit changed();
}

QString ExpenseSheetState::dayText() const { return TvDates::short_(day_); }

// Counted from the calendar year, not from today's date: on any day of 2025 the first day is 1
// January 2023.
QDateTime ExpenseSheetState::firstDay() const {
  if (!ref_) return {};
  return QDate(ref_->get(clockProvider).now().date().year() - 2, 1, 1).startOfDay();
}

QDateTime ExpenseSheetState::lastDay() const {
  if (!ref_) return {};
  // 31 × 86,400 seconds.
  return ref_->get(clockProvider).now().addSecs(2'678'400);
}

QVariantList ExpenseSheetState::chips() const {
  QVariantList out;
  if (!ref_) return out;
  // Selection is an exact text match with the category, so typing a chip's text in full selects it
  // just as tapping would.
  for (const QString& text : expenseChipTexts(used_, suggestions(*localizations(*ref_))))
    out << QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("selected"), text == category_}};
  return out;
}

std::vector<PaymentMethod> ExpenseSheetState::offered() const { return offeredPaymentMethods(ref_); }

// Works from the same offered list and chosen id as methods(). canSave() and saving() both go
// through here, so they agree on whether there is a method.
std::optional<PaymentMethod> ExpenseSheetState::chosen() const { return chosenPaymentMethod(offered(), chosenId_); }

QVariantList ExpenseSheetState::methods() const { return paymentMethodChips(offered(), chosenId_); }

QString ExpenseSheetState::symbol() const { return ref_ ? MoneyFormatter(languageOf(*ref_)).symbol() : QString(); }

// Text made of spaces alone counts as missing.
QString ExpenseSheetState::categoryError(const QString& text) const {
  if (!ref_ || !text.trimmed().isEmpty()) return QString();
  return localizations(*ref_)->errorRequired();
}

// Unparsable text becomes 0 and so fails the same test as a zero or negative amount; the smallest
// valid amount is 1 centime.
QString ExpenseSheetState::amountError(const QString& text) const {
  if (!ref_ || MoneyInput::parseCentimes(text).value_or(0) > 0) return QString();
  return localizations(*ref_)->errorAmount();
}

void ExpenseSheetState::choose(const QString& methodId) {
  chosenId_ = methodId;
  emit changed();
}

void ExpenseSheetState::pickDay(const QDateTime& day) {
  // Compares dates without times, so any hour on the first or last day is accepted.
  if (!day.isValid() || day.date() < firstDay().date() || day.date() > lastDay().date()) return;
  day_ = day;
  emit changed();
}

void ExpenseSheetState::save() {
  // Runs the field checks again on the stored values, so a save does not depend on the screen
  // having shown their messages.
  if (busy_ || !categoryError(category_).isEmpty() || !amountError(amount_).isEmpty() || !canSave()) return;
  runDetached(saving());
}

QCoro::Task<void> ExpenseSheetState::saving() {
  QPointer<ExpenseSheetState> self(this);
  ServiceContainer* ref = ref_;
  const std::optional<PaymentMethod> method = chosen();
  if (!ref || !method || busy_) co_return;
  const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider));
  if (!user) co_return;
  // The input is a snapshot taken before the wait, so edits made while saving do not reach the
  // record. Through save() the amount has already been checked, so the fallback 0 is not used.
  ExpenseInput input{category_, MoneyInput::parseCentimes(amount_).value_or(0), day_, *method, note_};
  const std::unique_ptr<AppLocalizations> l = localizations(*ref);
  // Set before the wait, so that a second tap on save is refused while the first is still running.
  busy_ = true;
  error_.clear();
  emit changed();
  bool ok = false;
  QString failure;
  try {
    auto task = ref->get(expenseRepositoryProvider).add(*user, input);
    co_await task;
    ok = true;
  } catch (const InvalidDataException& e) {
    // The table's own check, as it words it.
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    logUncaught(std::current_exception());
    failure = l->errorUnknown();
  }
  if (!self || !self->onScreen_) co_return;
  // A failure is told in the sheet, which stays open for another try.
  self->busy_ = false;
  // Empty after a success, so this also leaves no old message behind.
  self->error_ = failure;
  emit self->changed();
  // Sent last, once the sheet's own state is settled, because a handler may close the sheet.
  if (ok) emit self->saved(l->expenseSaved());
}
