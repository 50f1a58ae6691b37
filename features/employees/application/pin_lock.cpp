/*
 * Keeps the till's lock state, reads and stores the PIN lock settings, and works out whether a PIN
 * lock is in use. New settings go through apply, whose changed signal makes PinInUse recompute its
 * answer from the mode and the employees list; it signals in turn when that answer flips. The load
 * and set coroutines share a counter, so a read overtaken by a newer choice is dropped.
 */
#include "features/employees/application/pin_lock.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <array>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/text/text.h"
#include "features/employees/application/employees_list.h"

namespace {

const QString kModeKey = QStringLiteral("pin.mode");
const QString kMinutesKey = QStringLiteral("pin.minutes");
// The minutes the employees page offers.
constexpr std::array<int, 4> kMinuteChoices{1, 5, 15, 30};

// Decimal text, with white space around it, holding one of the offered choices. Any other
// number would make the idle timer fire at every press or overflow.
std::optional<int> parseMinutes(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  // Text that is no number, or too large for int, clears ok. " 15 " gives 15, while "7" parses but
  // is refused below because it is not offered.
  const int value = trimWhiteSpace(*text).toInt(&ok, 10);
  if (!ok || std::find(kMinuteChoices.begin(), kMinuteChoices.end(), value) == kMinuteChoices.end())
    return std::nullopt;
  return value;
}

}  // namespace

void PinLock::setLocked(bool locked) {
  // Locking a locked till is silent, so listeners hear real changes only.
  if (locked == locked_) return;
  locked_ = locked;
  emit changed();
}

PinSettingsController::PinSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

void PinSettingsController::apply(const PinSettings& settings) {
  // The comparison includes loaded, so the first load signals even when the stored values equal
  // the defaults.
  if (settings == value_) return;
  value_ = settings;
  emit changed();
}

QCoro::Task<void> PinSettingsController::load() {
  // The controller may be destroyed during a wait. The pointer then turns null, and the local db
  // keeps the database alive for the second read.
  QPointer<PinSettingsController> self(this);
  const std::shared_ptr<AppDatabase> db = db_;
  const quint64 setsBefore = sets_;
  auto readMode = db->readSetting(kModeKey);
  const std::optional<QString> mode = co_await readMode;
  auto readMinutes = db->readSetting(kMinutesKey);
  const std::optional<QString> minutes = co_await readMinutes;
  // The pointer is tested first because sets_ is a member. A set during the reads moves the count
  // from 0 to 1, say, and the older stored values are dropped.
  if (!self || sets_ != setsBefore) co_return;
  apply(PinSettings{mode ? pinModeNamed(*mode).value_or(PinMode::never) : PinMode::never,
                    parseMinutes(minutes).value_or(5), true});
}

QCoro::Task<void> PinSettingsController::set(std::optional<PinMode> mode, std::optional<int> minutes) {
  // Counted before the first wait, so a load still in progress finds the change when it resumes.
  ++sets_;
  // Both writes below use this copy, so a later set cannot mix its values into this pair.
  const PinSettings next{mode.value_or(value_.mode), minutes.value_or(value_.minutes), true};
  apply(next);
  const std::shared_ptr<AppDatabase> db = db_;
  auto writeMode = db->writeSetting(kModeKey, pinModeName(next.mode));
  co_await writeMode;
  auto writeMinutes = db->writeSetting(kMinutesKey, QString::number(next.minutes));
  co_await writeMinutes;
}

PinInUse::PinInUse(std::shared_ptr<PinSettingsController> settings, std::shared_ptr<EmployeesList> employees,
                   QObject* parent)
    : QObject(parent), settings_(std::move(settings)), employees_(std::move(employees)) {
  connect(settings_.get(), &PinSettingsController::changed, this, &PinInUse::update);
  connect(employees_.get(), &EmployeesList::changed, this, &PinInUse::update);
  // The signals report later changes only; this call takes in what the settings and the list hold
  // already.
  update();
}

void PinInUse::update() {
  const auto& list = employees_->employees();
  const bool inUse = settings_->value().mode != PinMode::never &&
                     std::any_of(list.begin(), list.end(), [](const Employee& e) { return e.isActive && e.pinHash; });
  if (inUse == value_) return;
  value_ = inUse;
  emit changed();
}

const Provider<PinLock> pinLockProvider{"pinLockProvider",
                                        [](ServiceContainer&) { return std::make_shared<PinLock>(); }};

const Provider<PinSettingsController> pinSettingsProvider{
    "pinSettingsProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<PinSettingsController>(c.read(appDatabaseProvider));
      runDetached(controller->load());
      return controller;
    }};

const Provider<PinInUse> pinInUseProvider{"pinInUseProvider", [](ServiceContainer& c) {
                                            return std::make_shared<PinInUse>(c.read(pinSettingsProvider),
                                                                              c.read(employeesProvider));
                                          }};

void lockAfterSale(ServiceContainer& ref) {
  if (ref.get(pinSettingsProvider).value().mode == PinMode::afterSale) ref.get(pinLockProvider).lock();
}
