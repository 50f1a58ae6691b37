/*
 * Turns the open period or one stored closing into the texts, rows and drawn report of the
 * end-of-day page. Service signals, the language and the closing id all lead to rebuild, which
 * fills data_ and the report view; most getters derive from data_, while the history reads the
 * closings directly. Closing, printing and sharing run as detached coroutines that check a
 * QPointer after their wait, because the page may be gone by then. After a successful closing on
 * screen, busy_ stays set through the navigation until zPageLeft clears it.
 */
#include "features/pos/application/end_of_day/end_of_day_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/chat_share.h"
#include "features/pos/application/day_report_providers.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/sale_service.h"
#include "features/registers/application/register_state.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"

namespace {

QString toneName(ZTone tone) {
  switch (tone) {
    case ZTone::danger:
      return QStringLiteral("danger");
    case ZTone::success:
      return QStringLiteral("success");
    // Listed with a break and no default, so that compiler warnings can point to an enumerator
    // added later; an unlisted value still ends as plain.
    case ZTone::plain:
      break;
  }
  return QStringLiteral("plain");
}

QString kindIcon(PaymentKind kind) {
  switch (kind) {
    case PaymentKind::cash:
      return QStringLiteral("payments");
    case PaymentKind::card:
      return QStringLiteral("credit_card");
    case PaymentKind::transfer:
      return QStringLiteral("account_balance");
    case PaymentKind::cheque:
      return QStringLiteral("receipt");
    case PaymentKind::credit:
      return QStringLiteral("account_balance_wallet");
    case PaymentKind::loyalty:
      return QStringLiteral("loyalty");
    case PaymentKind::other:
      break;
  }
  return QStringLiteral("more_horiz");
}

}  // namespace

// The view is a child of this object, which therefore deletes it. It starts empty, in French and
// light, until rebuild and setDark give it the page's own data, language and theme.
EndOfDayPageState::EndOfDayPageState(QObject* parent)
    : QObject(parent), report_(new ZReportView({}, QStringLiteral("fr"), false, this)) {}

EndOfDayPageState::~EndOfDayPageState() = default;

void EndOfDayPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached, because a second attach would connect each signal
  // twice. While none is found, ref_ stays null and a later call can still attach.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void EndOfDayPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  const auto again = [this] { rebuild(); };
  connect(ref.read(openPeriodProvider).get(), &SignedInQueryBase::changed, this, again);
  connect(ref.read(closuresProvider).get(), &SignedInQueryBase::changed, this, again);
  connect(ref.read(activeRegisterProvider).get(), &ActiveRegister::changed, this, again);
  connect(ref.read(zPrintMarginProvider).get(), &SavedFlag::changed, this, again);
  connect(ref.read(currentEmployeeProvider).get(), &CurrentEmployee::changed, this, again);
  connect(ref.read(authControllerProvider).get(), &AuthController::changed, this, again);
  // Values that were loaded before the connections were made send no further signal, so they are
  // picked up here.
  rebuild();
}

void EndOfDayPageState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  rebuild();
}

void EndOfDayPageState::setDark(bool dark) {
  if (dark == report_->dark()) return;
  // The theme is held by the report view alone, so data_ needs no rebuild.
  report_->setDark(dark);
  emit changed();
}

void EndOfDayPageState::setClosingId(const QString& id) {
  if (id == closingId_) return;
  closingId_ = id;
  rebuild();
}

void EndOfDayPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

bool EndOfDayPageState::showMargin() const {
  if (!ref_) return false;
  return zShowMargin(ref_->get(zPrintMarginProvider).value(), currentCan(*ref_, Permission::reports));
}

std::optional<DayClosure> EndOfDayPageState::shownClosure() const {
  if (!ref_ || closingId_.isEmpty()) return std::nullopt;
  // Looks only in the list the live query holds now, so a closing is not found while that list is
  // loading or when it belongs to another scope. It is returned as a copy, which stays valid when
  // the list is replaced.
  for (const DayClosure& c : ref_->get(closuresProvider).value())
    if (c.id == closingId_) return c;
  return std::nullopt;
}

QString EndOfDayPageState::pageTitle() const {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  if (isClosure()) {
    const std::optional<DayClosure> c = shownClosure();
    // Until the closing turns up in the list, the general title stands in for its number.
    return c ? c->number : l->endOfDay();
  }
  QString title = l->endOfDay();
  if (ref_) {
    if (const std::optional<Register>& reg = ref_->get(activeRegisterProvider).value())
      title += QStringLiteral(" · ") + reg->name;
  }
  return title;
}

QString EndOfDayPageState::subtitle() const {
  if (!data_) return {};
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  QString text = data_->storeName + QStringLiteral(" · ") + data_->period;
  if (data_->closedBy) text += QStringLiteral(" · ") + l->zClosedBy(*data_->closedBy);
  return text;
}

void EndOfDayPageState::rebuild() {
  // Starts empty and is set only once a report is complete. A period still loading, a closing not
  // found or one that cannot be read thus clears the former data_ and leaves no old figures on the
  // page.
  std::optional<ZReportData> next;
  if (ref_) {
    const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
    const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
    ZReportData d;
    d.storeName = user ? user->storeName : QString();
    d.showMargin = showMargin();
    if (isClosure()) {
      if (const std::optional<DayClosure> c = shownClosure()) {
        d.title = c->number;
        d.period = zClosurePeriod(*c, language_ == QLatin1String("ar"));
        d.closedBy = c->closedBy;
        try {
          d.report = reportOfClosure(*c);
          // Set after reportOfClosure, so that a throw there leaves next empty although the title
          // and period are already filled.
          next = d;
        } catch (const std::exception& e) {
          // A stored closing that cannot be read keeps the placeholder.
          logNote(QStringLiteral("Z report unreadable: ") + QString::fromUtf8(e.what()));
        }
      }
    } else {
      const auto& period = ref_->get(openPeriodProvider);
      // Loading alone is not enough: while nobody is signed in the value is an empty period that
      // is not loading, and only its invalid start date tells it from a real one.
      if (!period.loading() && period.value().since.isValid()) {
        d.title = l->endOfDay();
        d.period = zOpenPeriod(period.value().since, *l);
        d.report = period.value().report;
        next = d;
      }
    }
  }
  data_ = next;
  // Without data the view gets an empty report, so the drawing drops the old figures together with
  // the getters.
  report_->setData(data_.value_or(ZReportData{}), language_);
  emit changed();
}

// Both public lists come from here and differ only in the flag handed to zFigures. Order, tone and
// dividers are decided there; this only turns each figure into a map.
QVariantList EndOfDayPageState::figureRows(bool deskPanel) const {
  QVariantList rows;
  if (!data_) return rows;
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  for (const ZFigure& f : zFigures(*data_, *l, MoneyFormatter(language_), deskPanel))
    rows << QVariantMap{{QStringLiteral("label"), f.label},
                        {QStringLiteral("value"), f.value},
                        {QStringLiteral("tone"), toneName(f.tone)},
                        {QStringLiteral("large"), f.large},
                        {QStringLiteral("divider"), f.divider}};
  return rows;
}

QVariantList EndOfDayPageState::figures() const { return figureRows(false); }

QVariantList EndOfDayPageState::deskFigures() const { return figureRows(true); }

QVariantList EndOfDayPageState::payments() const {
  QVariantList rows;
  if (!data_) return rows;
  const MoneyFormatter money(language_);
  for (const DayReportPayment& p : data_->report.payments)
    rows << QVariantMap{{QStringLiteral("icon"), kindIcon(p.kind)},
                        {QStringLiteral("name"), p.name},
                        {QStringLiteral("amount"), money.format(p.amount)}};
  return rows;
}

QVariantList EndOfDayPageState::history() const {
  QVariantList rows;
  if (!ref_ || isClosure()) return rows;
  const MoneyFormatter money(language_);
  for (const DayClosure& c : ref_->get(closuresProvider).value()) {
    QString subtitle = formatDateTime(c.closedAt);
    if (c.closedBy) subtitle += QStringLiteral(" · ") + *c.closedBy;
    // A closing without a name shows a dash in the closedBy column, while the subtitle simply
    // leaves that part out.
    rows << QVariantMap{{QStringLiteral("id"), c.id},
                        {QStringLiteral("route"), Routes::zReport(c.id)},
                        {QStringLiteral("number"), c.number},
                        {QStringLiteral("closedAt"), formatDateTime(c.closedAt)},
                        {QStringLiteral("closedBy"), c.closedBy.value_or(QStringLiteral("—"))},
                        {QStringLiteral("subtitle"), subtitle},
                        // The net, as the table's heading and the closing's own report say.
                        {QStringLiteral("net"), money.format(zNet(c))}};
  }
  return rows;
}

QVariantList EndOfDayPageState::historyCells() const {
  QVariantList cells;
  // Built from the rows of history, so both views agree in order and wording. The cells follow the
  // column order number, time, person, net. U+2066 and U+2069 isolate the number's direction from
  // the text around it.
  for (const QVariant& row : history()) {
    const QVariantMap c = row.toMap();
    // The number reads left to right in every language.
    cells << QVariant(QVariantList{
        QStringLiteral("\u2066") + c.value(QStringLiteral("number")).toString() + QStringLiteral("\u2069"),
        c.value(QStringLiteral("closedAt")), c.value(QStringLiteral("closedBy")), c.value(QStringLiteral("net"))});
  }
  return cells;
}

// An empty text means there is no data, which keeps it apart from a real zero; the getters below
// do the same.
QString EndOfDayPageState::netText() const {
  return data_ ? MoneyFormatter(language_).format(zNet(data_->report)) : QString();
}

QString EndOfDayPageState::ticketsText() const {
  return data_ ? QString::number(data_->report.ticketCount) : QString();
}

QString EndOfDayPageState::expensesText() const {
  return data_ ? MoneyFormatter(language_).format(data_->report.expensesPaid) : QString();
}

QString EndOfDayPageState::marginText() const {
  return data_ ? MoneyFormatter(language_).format(data_->report.margin()) : QString();
}

QString EndOfDayPageState::shareText() const {
  if (!data_) return {};
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  return zReportText(*data_, *l, MoneyFormatter(language_));
}

void EndOfDayPageState::closeDay() { runDetached(closing()); }

QCoro::Task<void> EndOfDayPageState::closing() {
  // busy_ lets one closing through at a time: a second call during the write returns here and does
  // not close the day again.
  if (!ref_ || busy_ || isClosure()) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  const std::optional<Employee>& employee = ref_->get(currentEmployeeProvider).value();
  // The current employee signs the closing; the account's full name is used when there is none.
  const QString closedBy = employee ? employee->name : user->fullName;
  std::optional<QString> registerId;
  if (const std::optional<Register>& reg = ref_->get(activeRegisterProvider).value()) registerId = reg->id;
  busy_ = true;
  emit changed();
  QPointer<EndOfDayPageState> self(this);
  // Stays empty when closeDay throws. The catch only logs, and the failure is handled after the
  // check of self, since no member may be touched before it.
  std::optional<DayClosure> closure;
  try {
    auto write = ref_->get(saleServiceProvider).closeDay(*user, closedBy, registerId);
    closure = co_await write;
  } catch (const std::exception& e) {
    logNote(QStringLiteral("Day closing failed: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  if (!closure) {
    busy_ = false;
    emit changed();
    if (onScreen_) emit notice(lookupAppLocalizations(QLocale(language_))->errorUnknown(), QStringLiteral("problem"));
    co_return;
  }
  if (!onScreen_) co_return;
  // Set before the signals, because directly connected handlers run inside emit and may already
  // lead to zPageLeft. busy_ is left true, so no second closing can start while the closing's page
  // is open.
  waitingForZ_ = true;
  emit notice(lookupAppLocalizations(QLocale(language_))->dayClosed(closure->number), QStringLiteral("done"));
  emit navigate(QStringLiteral("/pos/z/") + closure->id);
}

void EndOfDayPageState::zPageLeft() {
  // Leaving a page that was opened from the history must not clear the busy_ of a closing still
  // being written.
  if (!waitingForZ_) return;
  waitingForZ_ = false;
  busy_ = false;
  emit changed();
}

void EndOfDayPageState::printReport() { runDetached(printing()); }

QCoro::Task<void> EndOfDayPageState::printing() {
  if (!ref_ || !data_) co_return;
  QPointer<EndOfDayPageState> self(this);
  // Paper takes the light drawing whatever the theme on screen.
  auto* paper = new ZReportView(*data_, language_, false, this);
  // The paper view is a child of this object and is deleted with it; keep then turns null and the
  // deleteLater below is skipped. While the page lives, that call is needed, or each print would
  // leave a view behind.
  QPointer<ZReportView> keep(paper);
  auto job = printReceipt(*ref_, boundaryOf(paper), data_->title);
  // Starts as false so that a throw and a print that reports failure end in the same notice.
  bool ok = false;
  try {
    ok = co_await job;
  } catch (const std::exception& e) {
    logNote(QStringLiteral("Z report print failed: ") + QString::fromUtf8(e.what()));
  }
  if (keep) keep->deleteLater();
  if (!self || !onScreen_) co_return;
  if (!ok) emit notice(lookupAppLocalizations(QLocale(language_))->printError(), QStringLiteral("problem"));
}

void EndOfDayPageState::shareReport() { runDetached(sharing()); }

QCoro::Task<void> EndOfDayPageState::sharing() {
  if (!ref_ || !data_) co_return;
  // Built before the wait, so the text shared is the report as it stood at the call, even if a
  // rebuild replaces data_ while the setting is read.
  const QString text = shareText();
  ServiceContainer* ref = ref_;
  QPointer<EndOfDayPageState> guard(this);
  auto read = ref->get(appDatabaseProvider).readSetting(QString::fromLatin1(kChatBaseSetting));
  const std::optional<QString> stored = co_await read;
  // Whether it opened is not looked at.
  if (guard) emit openExternally(chatTextUrlFor(stored, text));
}
