/*
 * Holds the state behind the restaurant settings page and the page of a single station. Once a
 * service container is attached, the getters read the providers afresh on each call, and the
 * controllers' change signals are forwarded as changed so that the pages read again. User actions
 * follow one path: allowed() obtains the permission, a QPointer shows whether the page object
 * still exists, and written() awaits the write and turns an exception into a notice. The station
 * page also keeps a draft of the name until it has been stored.
 */
#include "features/pos/application/cafe/restaurant_settings_state.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/routes.h"
#include "core/text/text.h"
#include "features/kds/application/kds_settings.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"

namespace {

QString printerName(const PrinterConfig& config, const AppLocalizations& l) {
  return config.isSet() ? config.name : l.kitchenPrinterNone();
}

}  // namespace

// --- What both pages share ---

RestaurantSettingsBase::RestaurantSettingsBase(QObject* parent) : QObject(parent) {}

// Attaches only to the first container found, since attaching again would connect every signal
// twice. If the object has no container yet, ref_ stays null and a later call with another object
// can still attach.
void RestaurantSettingsBase::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void RestaurantSettingsBase::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

std::unique_ptr<AppLocalizations> RestaurantSettingsBase::messages() const {
  return lookupAppLocalizations(QLocale(language_));
}

void RestaurantSettingsBase::answerPermission(bool allowed) { question_.answer(allowed); }

// False whenever a permission_ callback is installed, because its answer has to be awaited.
bool RestaurantSettingsBase::allowedAtOnce() const {
  return ref_ && !permission_ && permissionAnswer(*ref_, Permission::settings) == PermissionAnswer::allowed;
}

// An installed permission_ callback decides alone; otherwise question_ is asked, and
// permissionWanted lets the page put the question while this coroutine waits. Callers keep their
// own QPointer check, as the callback path does not test whether the object survived the wait.
QCoro::Task<bool> RestaurantSettingsBase::allowed() {
  if (!ref_) co_return false;
  if (permission_) {
    auto asking = permission_(Permission::settings);
    co_return co_await asking;
  }
  QPointer<RestaurantSettingsBase> self(this);
  auto asking = question_.ask(*ref_, Permission::settings,
                              [this](const QString& permission) { emit permissionWanted(permission); });
  const bool granted = co_await asking;
  // If the object was destroyed during the wait, the answer is false even when the permission was
  // granted.
  co_return self&& granted;
}

// The task has usually started by the time it is passed in, but QCoro keeps its exception until it
// is awaited, so the try block here catches it. Only exceptions derived from std::exception become
// false; others pass on to the caller.
QCoro::Task<bool> RestaurantSettingsBase::written(QCoro::Task<void> write) {
  QPointer<RestaurantSettingsBase> self(this);
  try {
    co_await write;
    co_return true;
  } catch (const std::exception&) {
    logUncaught(std::current_exception());
  }
  // The failure is logged even when the page has gone, but a notice needs a living object to emit
  // it.
  if (self)
    emit self->notice(QVariantMap{{QStringLiteral("text"), self->messages()->errorUnknown()},
                                  {QStringLiteral("tone"), QStringLiteral("problem")}});
  co_return false;
}

QString RestaurantSettingsBase::printerText(const QString& stationId, const AppLocalizations& l) const {
  if (!ref_) return l.kitchenPrinterNone();
  return printerName(ref_->get(stationPrinterProvider).of(stationId)->value(), l);
}

// Qt would accept a second identical connection and then emit changed twice, so followed_
// remembers which stations are already connected.
void RestaurantSettingsBase::followPrinter(const QString& stationId) {
  if (!ref_ || followed_.contains(stationId)) return;
  followed_.insert(stationId);
  connect(ref_->get(stationPrinterProvider).of(stationId).get(), &StoredSettingController::changed, this,
          &RestaurantSettingsBase::changed);
}

// --- The settings page ---

RestaurantSettingsState::RestaurantSettingsState(QObject* parent) : RestaurantSettingsBase(parent) {}

RestaurantSettingsState::RestaurantSettingsState(ServiceContainer& ref, QObject* parent)
    : RestaurantSettingsBase(parent) {
  attach(ref);
}

void RestaurantSettingsState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  for (const Provider<SavedFlag>* flag : {&cafeModeProvider, &skipThanksProvider, &parkTicketsEnabledProvider})
    connect(ref.read(*flag).get(), &SavedFlag::changed, this, &RestaurantSettingsState::changed);
  connect(ref.read(kdsSettingsProvider).get(), &KdsSettingsController::changed, this,
          &RestaurantSettingsState::changed);
  connect(ref.read(printerConfigProvider).get(), &StoredSettingController::changed, this,
          &RestaurantSettingsState::changed);
  connect(ref.read(categoriesProvider).get(), &SignedInQueryBase::changed, this, &RestaurantSettingsState::changed);
  KitchenStationsController* stations = ref.read(kitchenStationsProvider).get();
  // Runs again on each change of the stations, to pick up printers of newly added ones;
  // followPrinter skips those already followed.
  const auto followAll = [this, stations] {
    for (const KitchenStation& s : stations->value()) followPrinter(s.id);
  };
  // Connected before the changed signal below. Qt calls slots in the order they were connected, so
  // new printers are followed before the page reads the list again.
  connect(stations, &KitchenStationsController::changed, this, followAll);
  connect(stations, &KitchenStationsController::changed, this, &RestaurantSettingsState::changed);
  // Covers the stations already loaded, for which no change signal may come.
  followAll();
  emit changed();
}

bool RestaurantSettingsState::cafeMode() const { return ref_ && ref_->get(cafeModeProvider).value(); }

bool RestaurantSettingsState::skipThanks() const { return ref_ && ref_->get(skipThanksProvider).value(); }

bool RestaurantSettingsState::parkTickets() const { return ref_ && ref_->get(parkTicketsEnabledProvider).value(); }

QString RestaurantSettingsState::kdsText() const {
  const auto l = messages();
  return ref_ && ref_->get(kdsSettingsProvider).on() ? l->kdsSubtitle() : l->kdsEnableHint();
}

QString RestaurantSettingsState::mainPrinterText() const {
  const auto l = messages();
  return ref_ ? printerName(ref_->get(printerConfigProvider).value(), *l) : l->kitchenPrinterNone();
}

QVariantList RestaurantSettingsState::stations() const {
  QVariantList out;
  if (!ref_) return out;
  const auto l = messages();
  // Built once per call, so each station's categories are looked up by id instead of searched for
  // in the list.
  QHash<QString, QString> categoryNames;
  for (const ProductCategory& k : ref_->get(categoriesProvider).value()) categoryNames.insert(k.id, k.nameFr);
  for (const KitchenStation& s : ref_->get(kitchenStationsProvider).value()) {
    QString routes;
    if (s.categoryIds.isEmpty()) {
      routes = l->kitchenRoutesAll();
    } else {
      QStringList names;
      // A category missing from the list, for instance while it is not loaded, shows as a question
      // mark, so the count of routes stays right.
      for (const QString& id : s.categoryIds) names << categoryNames.value(id, QStringLiteral("?"));
      routes = names.join(QStringLiteral(", "));
    }
    out << QVariantMap{{QStringLiteral("id"), s.id},
                       {QStringLiteral("name"), s.name},
                       {QStringLiteral("subtitle"), printerText(s.id, *l) + QStringLiteral("  ·  ") + routes},
                       {QStringLiteral("route"), Routes::station(s.id)}};
  }
  return out;
}

void RestaurantSettingsState::toggleCafeMode() { runDetached(runToggle(&cafeModeProvider)); }

void RestaurantSettingsState::toggleSkipThanks() { runDetached(runToggle(&skipThanksProvider)); }

void RestaurantSettingsState::toggleParkTickets() { runDetached(runToggle(&parkTicketsEnabledProvider)); }

void RestaurantSettingsState::addStation(const QString& name) { runDetached(runAdd(name)); }

// The order matters: calling toggle() starts the write, so it must come after the permission and
// after the check that this object still exists.
QCoro::Task<void> RestaurantSettingsState::runToggle(const Provider<SavedFlag>* flag) {
  if (!ref_) co_return;
  QPointer<RestaurantSettingsState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self || !ok) co_return;
  auto writing = written(ref_->get(*flag).toggle());
  co_await writing;
}

QCoro::Task<void> RestaurantSettingsState::runAdd(QString name) {
  const QString clean = trimWhiteSpace(name);
  if (!ref_ || clean.isEmpty()) co_return;
  QPointer<RestaurantSettingsState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self || !ok) co_return;
  std::optional<KitchenStation> made;
  const std::shared_ptr<KitchenStationsController> stations = ref_->read(kitchenStationsProvider);
  // The lambda captures nothing on purpose. Captures live in the lambda object, which is gone
  // after this statement, while parameters are copied into the coroutine's frame. The result
  // leaves through a pointer because written() takes a task without a value; made lives in this
  // frame, which waits until the task is done.
  auto adding = [](std::shared_ptr<KitchenStationsController> controller, QString text,
                   std::optional<KitchenStation>* out) -> QCoro::Task<void> {
    auto add = controller->add(text);
    *out = co_await add;
  }(stations, clean, &made);
  auto writing = written(std::move(adding));
  const bool stored = co_await writing;
  // The new station's page opens only if this page still exists, the write succeeded and a station
  // came back.
  if (self && stored && made) emit openWanted(Routes::station(made->id));
}

// --- One station ---

StationPageState::StationPageState(QObject* parent) : RestaurantSettingsBase(parent) {}

// The id is set before attach runs, because attach follows that station's printer.
StationPageState::StationPageState(ServiceContainer& ref, QString stationId, QObject* parent)
    : RestaurantSettingsBase(parent), stationId_(std::move(stationId)) {
  attach(ref);
}

void StationPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(kitchenStationsProvider).get(), &KitchenStationsController::changed, this,
          &StationPageState::changed);
  connect(ref.read(categoriesProvider).get(), &SignedInQueryBase::changed, this, &StationPageState::changed);
  if (!stationId_.isEmpty()) followPrinter(stationId_);
  emit changed();
}

void StationPageState::setStationId(const QString& id) {
  if (id == stationId_) return;
  stationId_ = id;
  // The draft belongs to the station shown before and must not be saved under the new id.
  draft_.reset();
  if (!id.isEmpty()) followPrinter(id);
  emit changed();
}

// Looked up on each call and returned as a copy, so it reflects the current list and becomes empty
// once the station is removed.
std::optional<KitchenStation> StationPageState::station() const {
  if (!ref_ || stationId_.isEmpty()) return std::nullopt;
  for (const KitchenStation& s : ref_->get(kitchenStationsProvider).value())
    if (s.id == stationId_) return s;
  return std::nullopt;
}

QString StationPageState::name() const {
  const std::optional<KitchenStation> s = station();
  return s ? s->name : QString();
}

QString StationPageState::printerText() const { return RestaurantSettingsBase::printerText(stationId_, *messages()); }

QString StationPageState::printerRoute() const { return Routes::stationPrinter(stationId_); }

QVariantList StationPageState::chips() const {
  QVariantList out;
  const std::optional<KitchenStation> mine = station();
  if (!mine) return out;
  // Which other station holds each category.
  QHash<QString, QString> heldBy;
  // The first other station in list order wins. If Bar and Grill both list Drinks, the chip on a
  // third station's page reads "Drinks (Bar)". The mark does not affect whether the chip is
  // selected.
  for (const KitchenStation& s : ref_->get(kitchenStationsProvider).value())
    if (s.id != mine->id)
      for (const QString& id : s.categoryIds)
        if (!heldBy.contains(id)) heldBy.insert(id, s.name);
  for (const ProductCategory& k : ref_->get(categoriesProvider).value()) {
    QString label = k.nameFr;
    if (heldBy.contains(k.id)) label += QStringLiteral(" (") + heldBy.value(k.id) + QStringLiteral(")");
    out << QVariantMap{{QStringLiteral("id"), k.id},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("selected"), mine->categoryIds.contains(k.id)}};
  }
  return out;
}

// False for a station that is not found, so a missing station is not mistaken for one that lists
// no categories.
bool StationPageState::noCategories() const {
  const std::optional<KitchenStation> s = station();
  return s && s->categoryIds.isEmpty();
}

QCoro::Task<void> StationPageState::saveName(QString name) {
  const std::optional<KitchenStation> s = station();
  if (!s) co_return;
  QPointer<StationPageState> self(this);
  const std::shared_ptr<KitchenStationsController> stations = ref_->read(kitchenStationsProvider);
  // The copy is made from the station as it stands now, so its other fields are written back along
  // with the new name.
  auto writing = written(stations->update(s->copyWith(name)));
  const bool stored = co_await writing;
  // A later edit may have been typed while this one was written.
  if (self && stored && draft_ == name) draft_.reset();
}

void StationPageState::editName(const QString& text) {
  const QString clean = trimWhiteSpace(text);
  // An emptied field saves nothing: the last name stays.
  if (!ref_ || clean.isEmpty()) return;
  const std::optional<KitchenStation> s = station();
  // Typing the stored name is ignored only without a draft. With "Bar" stored, typing "Bart" and
  // then "Bar" again must still save, since "Bart" may already be written or on its way.
  if (!s || (!draft_ && clean == s->name)) return;
  draft_ = clean;
  // Saves while typing only if no question is needed, so the user is not asked at each keystroke.
  // Otherwise the draft waits for commitName.
  if (allowedAtOnce()) runDetached(saveName(clean));
}

void StationPageState::commitName() { runDetached(runCommitName()); }

QCoro::Task<void> StationPageState::runCommitName() {
  // A name that failed to be written is still the draft, and is written again.
  if (!ref_ || !draft_ || !found()) co_return;
  QPointer<StationPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  // The draft is checked again because it may have been stored or dropped during the wait; the one
  // saved is the latest, not the one present when the question was asked.
  if (!self || !ok || !draft_) co_return;
  auto saving = saveName(*draft_);
  co_await saving;
}

void StationPageState::toggleCategory(const QString& categoryId) { runDetached(runToggleCategory(categoryId)); }

QCoro::Task<void> StationPageState::runToggleCategory(QString categoryId) {
  if (!found()) co_return;
  QPointer<StationPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  // The station may have been removed while the permission was awaited, hence the second look.
  if (!self || !ok || !found()) co_return;
  const std::shared_ptr<KitchenStationsController> stations = ref_->read(kitchenStationsProvider);
  auto writing = written(stations->toggleCategory(stationId_, categoryId));
  co_await writing;
}

void StationPageState::remove() { runDetached(runRemove()); }

QCoro::Task<void> StationPageState::runRemove() {
  if (!found()) co_return;
  QPointer<StationPageState> self(this);
  auto asking = allowed();
  const bool ok = co_await asking;
  if (!self || !ok) co_return;
  const std::shared_ptr<KitchenStationsController> stations = ref_->read(kitchenStationsProvider);
  auto writing = written(stations->remove(stationId_));
  const bool stored = co_await writing;
  // The page is left only after a successful removal; after a failed one it stays open, with the
  // notice from written().
  if (self && stored) emit backWanted();
}
