/*
 * Turns the kitchen's open tickets into the columns and cards the view draws, and carries the
 * view's actions back to the repository. attach() connects the settings, filter, sound, sync and
 * ticket sources; their signals and three timers lead to rebuild() or just to a signal for the
 * view. ticketsChanged() decides about the bell before it rebuilds. next() and back() share
 * move(), which asks for permission, moves the ticket and then starts a sync.
 */
#include "features/kds/application/kds_page_state.h"

#include <QtCore/QFuture>
#include <QtCore/QLocale>
#include <QtCore/QPromise>

#include <QCoro/QCoroFuture>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/permission_checks.h"
#include "features/kds/application/kds_board.h"
#include "features/kds/application/kds_settings.h"
#include "features/kds/application/kds_sound.h"
#include "features/kds/data/kds_repository.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"

// The timers' factory comes from the container, so an override there replaces all three timers of
// the page.
const Provider<TvTimerFactory> kdsTimersProvider{
    "kdsTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};

// A manager's PIN asked for by the view; answered no when the page goes first.
struct KdsPermissionWait {
  QPromise<bool> promise;
  bool answered = false;
  void answer(bool value) {
    // Only the first answer counts. The view, a newer question, leaving the screen and the
    // destructor can each answer the same wait, and a promise finishes once.
    if (answered) return;
    answered = true;
    promise.addResult(value);
    promise.finish();
  }
};

namespace {

constexpr int kSyncMs = 4000;
constexpr int kRepaintMs = 30000;
constexpr int kClockMs = 10000;

QString toneName(KdsAgeTone tone) {
  switch (tone) {
    case KdsAgeTone::warning:
      return QStringLiteral("warning");
    case KdsAgeTone::danger:
      return QStringLiteral("danger");
    case KdsAgeTone::calm:
      break;
  }
  return QStringLiteral("calm");
}

}  // namespace

KdsPageState::KdsPageState(QObject* parent) : QObject(parent) {}

KdsPageState::KdsPageState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

KdsPageState::~KdsPageState() {
  // Ends a move() still waiting for the PIN, which would otherwise stay suspended.
  if (waiting_) waiting_->answer(false);
}

void KdsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once: after a container has been found, another services object is stored but the
  // sources and timers stay those of the first.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void KdsPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  auto settings = ref.read(kdsSettingsProvider);
  auto filter = ref.read(kdsCategoryFilterProvider);
  auto sound = ref.read(kdsSoundProvider);
  auto tickets = ref.read(kitchenTicketsProvider);
  auto sync = ref.read(cloudSyncProvider);
  auto categories = ref.read(categoriesProvider);
  // Holds on to what was read for as long as the page lives, so the objects connected below stay
  // in place.
  keep_ = std::make_shared<std::tuple<decltype(settings), decltype(filter), decltype(sound), decltype(tickets),
                                      decltype(sync), decltype(categories)>>(settings, filter, sound, tickets, sync,
                                                                             categories);
  connect(settings.get(), &KdsSettingsController::changed, this, &KdsPageState::rebuild);
  connect(filter.get(), &KdsCategoryFilter::changed, this, &KdsPageState::rebuild);
  connect(sound.get(), &KdsSoundOn::changed, this, &KdsPageState::changed);
  connect(sync.get(), &CloudSync::statusChanged, this, &KdsPageState::changed);
  // Tickets take their own path, since only a change of theirs may ring; a new filter or setting
  // just rebuilds.
  connect(tickets.get(), &SignedInQueryBase::changed, this, &KdsPageState::ticketsChanged);
  const TvTimerFactory timers = ref.get(kdsTimersProvider);
  syncTimer_ = timers();
  repaintTimer_ = timers();
  clockTimer_ = timers();
  syncTimer_->start(kSyncMs, [this] { tickSync(); });
  repaintTimer_->start(kRepaintMs, [this] { tickRepaint(); });
  clockTimer_->start(kClockMs, [this] { tickClock(); });
  // Shows what is already there without waiting for a signal. known_ is still unset here, so these
  // tickets do not ring.
  ticketsChanged();
  emit clockChanged();
}

void KdsPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  // A question nobody can see any more counts as refused.
  if (!onScreen_ && waiting_) waiting_->answer(false);
  emit changed();
}

std::unique_ptr<AppLocalizations> KdsPageState::l10n() const {
  // French until a container is attached.
  return lookupAppLocalizations(QLocale(ref_ ? ref_->get(preferencesProvider).locale() : QStringLiteral("fr")));
}

bool KdsPageState::enabled() const { return ref_ && ref_->get(kdsSettingsProvider).on(); }

// Counts the tickets left after the filter, as of the last rebuild().
QString KdsPageState::countText() const { return l10n()->kdsCount(visibleCount_); }

bool KdsPageState::soundOn() const { return !ref_ || ref_->get(kdsSoundProvider).value(); }

bool KdsPageState::filtered() const { return ref_ && !ref_->get(kdsCategoryFilterProvider).value().isEmpty(); }

bool KdsPageState::syncTrouble() const { return ref_ && ref_->get(cloudSyncProvider).status().error.has_value(); }

QString KdsPageState::clockText() const {
  if (!ref_) return {};
  return ref_->get(clockProvider).now().toString(QStringLiteral("HH:mm"));
}

QString KdsPageState::homeLocation() const { return QStringLiteral("/home"); }

qreal KdsPageState::columnWidth(qreal available) const { return kdsColumnWidth(available, columnCount_); }

void KdsPageState::ticketsChanged() {
  if (!ref_) return;
  SignedInList<KdsTicket>& tickets = ref_->get(kitchenTicketsProvider);
  // A list that is still loading is not news: the first one never rings.
  if (!tickets.loading()) {
    const std::vector<KdsTicket>& now = tickets.value();
    // The comparison needs the ids of the previous list, so it comes before known_ is replaced.
    if (known_ && ref_->get(kdsSoundProvider).value() &&
        kdsRings(*known_, now, ref_->get(kdsCategoryFilterProvider).value()))
      KdsSound::play();
    QSet<QString> ids;
    ids.reserve(qsizetype(now.size()));
    // All ids are kept, also with the sound off or the ticket filtered out. Turning the sound on
    // or changing the filter later therefore does not ring for tickets that were already open.
    for (const KdsTicket& t : now) ids.insert(t.row.id);
    known_ = std::move(ids);
  }
  rebuild();
}

void KdsPageState::rebuild() {
  if (!ref_) return;
  const std::unique_ptr<AppLocalizations> t = l10n();
  const std::vector<KdsStep> steps = kdsSteps(ref_->get(kdsSettingsProvider).value(), *t);
  columnCount_ = qint64(steps.size());
  const std::vector<KdsTicket>& tickets = ref_->get(kitchenTicketsProvider).value();
  // The result points into the ticket list, so it is used up within this call and only copies go
  // into the cards.
  const std::vector<KdsVisibleTicket> visible =
      kdsVisibleTickets(tickets, ref_->get(kdsCategoryFilterProvider).value());
  visibleCount_ = int(visible.size());
  const qint64 nowSeconds = ref_->get(clockProvider).nowSeconds();
  std::vector<QVariantList> cards(steps.size());
  for (const KdsVisibleTicket& v : visible) {
    const KitchenTicket& row = v.ticket->row;
    // Whole minutes, rounded down: 725 seconds give 12, which is a warning. A ticket dated ahead
    // of this clock shows 0 instead of a negative age.
    const qint64 minutes = std::max<qint64>(0, (nowSeconds - row.createdAt.toSecsSinceEpoch()) / 60);
    QVariantList items;
    for (const KdsItem* item : v.items) {
      // A negative quantity is a cancellation: −2000 is formatted as 2000 and the card's item is
      // flagged as cancelled, so the view shows no minus sign.
      const qint64 qty = item->qtyMilli < 0 ? -item->qtyMilli : item->qtyMilli;
      items.push_back(QVariantMap{{QStringLiteral("qty"), Qty::format(qty) + QStringLiteral("×")},
                                  {QStringLiteral("name"), item->name},
                                  {QStringLiteral("note"), item->note.value_or(QString())},
                                  {QStringLiteral("cancelled"), item->qtyMilli < 0}});
    }
    // kdsColumnOf() holds the stored step within the columns, so a ticket saved when there were
    // more steps lands in the last one.
    cards[size_t(kdsColumnOf(row.step, columnCount_))].push_back(
        QVariantMap{{QStringLiteral("id"), row.id},
                    {QStringLiteral("title"), row.title},
                    {QStringLiteral("ageText"), QString::number(minutes) + QStringLiteral(" min")},
                    {QStringLiteral("ageTone"), toneName(kdsAgeTone(minutes))},
                    {QStringLiteral("sentBy"), row.sentBy ? t->kdsSentBy(*row.sentBy) : QString()},
                    {QStringLiteral("note"), row.note.value_or(QString())},
                    {QStringLiteral("items"), items}});
  }
  QVariantList columns;
  // Every step gets a column, even with no tickets, so index matches the step number that next()
  // and back() count from.
  for (size_t i = 0; i < steps.size(); ++i) {
    columns.push_back(QVariantMap{{QStringLiteral("index"), int(i)},
                                  {QStringLiteral("name"), steps[i].name},
                                  {QStringLiteral("last"), i + 1 == steps.size()},
                                  {QStringLiteral("count"), int(cards[i].size())},
                                  {QStringLiteral("tickets"), cards[i]}});
  }
  columns_ = std::move(columns);
  emit changed();
}

void KdsPageState::tickSync() {
  if (ref_) (void)ref_->get(cloudSyncProvider).syncNow();
  // Each tick starts its timer again, so the 4 seconds count from the end of this call, not from
  // the end of the sync it began.
  syncTimer_->start(kSyncMs, [this] { tickSync(); });
}

void KdsPageState::tickRepaint() {
  // Ages grow without any ticket changing, so the cards are rebuilt on time alone.
  rebuild();
  repaintTimer_->start(kRepaintMs, [this] { tickRepaint(); });
}

void KdsPageState::tickClock() {
  emit clockChanged();
  clockTimer_->start(kClockMs, [this] { tickClock(); });
}

// The column shown is the starting point, not the stored step. In the last of three columns this
// asks for step 3, one past the last index, and move() sends the column count along with it.
void KdsPageState::next(const QString& id, int column) { runDetached(move(id, qint64(column) + 1)); }

void KdsPageState::back(const QString& id, int column) {
  // The first column has nothing before it.
  if (column <= 0) return;
  runDetached(move(id, qint64(column) - 1));
}

void KdsPageState::toggleSound() {
  if (ref_) runDetached(ref_->get(kdsSoundProvider).toggle());
}

QVariantList KdsPageState::categoryChoices() const {
  QVariantList out;
  if (!ref_) return out;
  const QSet<QString>& filter = ref_->get(kdsCategoryFilterProvider).value();
  for (const ProductCategory& c : ref_->get(categoriesProvider).value())
    out.push_back(QVariantMap{{QStringLiteral("id"), c.id},
                              {QStringLiteral("name"), c.nameFr},
                              {QStringLiteral("checked"), filter.contains(c.id)}});
  return out;
}

void KdsPageState::saveFilter(const QStringList& ids) {
  // Nothing is rebuilt here; the cards follow when the filter signals its change.
  if (ref_) runDetached(ref_->get(kdsCategoryFilterProvider).set(QSet<QString>(ids.begin(), ids.end())));
}

void KdsPageState::answerPermission(bool allowed) {
  if (waiting_) waiting_->answer(allowed);
}

// Answers at once when the permission is clear, and otherwise asks the view through
// permissionWanted and waits for answerPermission(). The page may be gone when the wait ends, so
// nothing after it touches a member.
QCoro::Task<bool> KdsPageState::allowed() {
  switch (permissionAnswer(*ref_, Permission::kitchen)) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  // One question at a time: a second move refuses the first before it takes its place in waiting_.
  if (waiting_) waiting_->answer(false);
  auto wait = std::make_shared<KdsPermissionWait>();
  wait->promise.start();
  waiting_ = wait;
  // The future is taken before the signal, as a view may answer while the signal is still being
  // handled.
  QFuture<bool> answer = wait->promise.future();
  emit permissionWanted(QStringLiteral("kitchen"));
  co_await answer;
  co_return answer.resultCount() > 0 && answer.result();
}

QCoro::Task<void> KdsPageState::move(QString id, qint64 target) {
  if (!ref_) co_return;
  ServiceContainer* ref = ref_;
  // Tells after the wait whether the page still exists. The container pointer is copied as well,
  // so the steps after the second wait do not go through the page.
  QPointer<KdsPageState> self(this);
  auto asking = allowed();
  const bool may = co_await asking;
  if (!may || !self) co_return;
  // The current employee's name comes first, then the signed-in user's; with neither, the move is
  // recorded without a name.
  std::optional<QString> by;
  if (const std::optional<Employee>& employee = ref->get(currentEmployeeProvider).value())
    by = employee->name;
  else if (const std::optional<AuthUser> user = signedInUser(ref->get(authControllerProvider)))
    by = user->fullName;
  // Read after the permission wait, so a change of the steps made meanwhile is taken into account.
  const qint64 count = columnCount_;
  auto moving = ref->read(kdsRepositoryProvider)->moveTo(id, target, by, count);
  co_await moving;
  (void)ref->get(cloudSyncProvider).syncNow();
}
