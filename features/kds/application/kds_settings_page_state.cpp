/*
 * Turns the settings page's actions into whole new KdsSettings values and hands them to the shared
 * settings controller. Nothing is kept here: every getter reads the controller again, and its
 * `changed` signal is passed on as the page's own. Edits of the steps start from visibleSteps(),
 * change that copy and save the full list, so default steps become stored ones with the first
 * edit. Until a container is attached, the getters answer off or empty and the actions do nothing.
 */
#include "features/kds/application/kds_settings_page_state.h"

#include <QtCore/QLocale>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/settings/preferences.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/kds/application/kds_settings.h"
#include "l10n/app_localizations.h"

KdsSettingsPageState::KdsSettingsPageState(QObject* parent) : QObject(parent) {}

KdsSettingsPageState::KdsSettingsPageState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

void KdsSettingsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached; attaching again would connect the signal a second
  // time.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void KdsSettingsPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // Also brings in changes made elsewhere, such as a reload after a sync pass.
  connect(ref.read(kdsSettingsProvider).get(), &KdsSettingsController::changed, this, &KdsSettingsPageState::changed);
  emit changed();
}

bool KdsSettingsPageState::enabled() const { return ref_ && ref_->get(kdsSettingsProvider).value().enabled; }

bool KdsSettingsPageState::printToo() const { return ref_ && ref_->get(kdsSettingsProvider).value().printToo; }

std::vector<KdsStep> KdsSettingsPageState::visibleSteps() const {
  if (!ref_) return {};
  // The language is looked up at each call, so default step names follow the language now chosen.
  const auto messages = lookupAppLocalizations(QLocale(ref_->get(preferencesProvider).locale()));
  return kdsSteps(ref_->get(kdsSettingsProvider).value(), *messages);
}

QVariantList KdsSettingsPageState::steps() const {
  QVariantList out;
  const std::vector<KdsStep> list = visibleSteps();
  // With three steps the positions are 1, 2 and 3, and only i = 2 is last, since 2 + 1 equals the
  // size.
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(QVariantMap{{QStringLiteral("id"), list[i].id},
                              {QStringLiteral("name"), list[i].name},
                              {QStringLiteral("board"), list[i].board},
                              {QStringLiteral("position"), int(i) + 1},
                              {QStringLiteral("last"), i + 1 == list.size()}});
  return out;
}

void KdsSettingsPageState::save(KdsSettings settings) {
  // The controller takes the new value before its first wait, so the getters are right as soon as
  // this returns; only the write goes on in the background.
  if (ref_) runDetached(ref_->get(kdsSettingsProvider).save(std::move(settings)));
}

void KdsSettingsPageState::saveSteps(std::vector<KdsStep> steps) {
  if (!ref_) return;
  // The two empty values leave `enabled` and `printToo` as they are.
  save(ref_->get(kdsSettingsProvider).value().copyWith(std::nullopt, std::nullopt, std::move(steps)));
}

void KdsSettingsPageState::setEnabled(bool on) {
  if (!ref_) return;
  // The steps shown are saved along with the switch, so the defaults are stored from then on in
  // the language of that moment.
  save(ref_->get(kdsSettingsProvider).value().copyWith(on, std::nullopt, visibleSteps()));
}

void KdsSettingsPageState::setPrintToo(bool on) {
  // Printing too can only be changed while the display is in use.
  if (!ref_ || !enabled()) return;
  save(ref_->get(kdsSettingsProvider).value().copyWith(std::nullopt, on));
}

void KdsSettingsPageState::addStep(const QString& name) {
  const QString clean = trimWhiteSpace(name);
  if (!ref_ || clean.isEmpty()) return;
  std::vector<KdsStep> steps = visibleSteps();
  // The id comes from the clock: 1750000000000 ms gives "s1750000000000000". The new step goes
  // last and is on the customers' board.
  steps.push_back(KdsStep{QStringLiteral("s") + QString::number(ref_->get(clockProvider).nowMs() * 1000), clean, true});
  saveSteps(std::move(steps));
}

void KdsSettingsPageState::renameStep(const QString& id, const QString& name) {
  const QString clean = trimWhiteSpace(name);
  if (clean.isEmpty()) return;
  std::vector<KdsStep> steps = visibleSteps();
  for (KdsStep& step : steps)
    if (step.id == id) step.name = clean;
  saveSteps(std::move(steps));
}

void KdsSettingsPageState::setBoard(const QString& id, bool board) {
  std::vector<KdsStep> steps = visibleSteps();
  for (KdsStep& step : steps)
    if (step.id == id) step.board = board;
  saveSteps(std::move(steps));
}

void KdsSettingsPageState::deleteStep(const QString& id) {
  std::vector<KdsStep> steps = visibleSteps();
  if (steps.size() <= 1) return;
  std::erase_if(steps, [&](const KdsStep& s) { return s.id == id; });
  // Every step with this id is removed, so the list can end up empty even after the size check;
  // the flow must keep at least one step.
  if (steps.empty()) return;
  saveSteps(std::move(steps));
}

void KdsSettingsPageState::moveStep(int from, int to) {
  std::vector<KdsStep> steps = visibleSteps();
  // `to` may equal the size, which means dropped after the last row; `from` must be an existing
  // row.
  if (from < 0 || from >= int(steps.size()) || to < 0 || to > int(steps.size())) return;
  const KdsStep moved = steps[size_t(from)];
  steps.erase(steps.begin() + from);
  // Removing the row shifts those after it up by one. In A, B, C, D a move from 0 to 3 leaves B,
  // C, D and inserts A at 2, giving B, C, A, D.
  const int at = from < to ? to - 1 : to;
  steps.insert(steps.begin() + at, moved);
  saveSteps(std::move(steps));
}
