/*
 * Keeps one option group in memory while it is edited and hands it to the repository to save or
 * archive. The container and the group may arrive in either order: attach and start each call
 * begin once the other has happened, and begin reads a stored group's product links. Saving needs
 * those links, so canSave holds it back until they are in. The repository calls run as detached
 * coroutines that copy what they need before suspending and check that this object still exists
 * before touching it again.
 */
#include "features/stock/application/option_groups/option_group_edit_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/data/option_repository.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"

std::vector<OptionItem> movedOption(std::vector<OptionItem> options, int from, int to) {
  const int size = int(options.size());
  // `to` may equal the size, meaning the gap after the last option, but `from` must name an option
  // that exists.
  if (from < 0 || from >= size || to < 0 || to > size) return options;
  OptionItem moving = options[size_t(from)];
  options.erase(options.begin() + from);
  // Taking the option out shifts everything behind it down by one. Moving A in [A, B, C, D] from 0
  // to gap 3 leaves [B, C, D], and inserting at 2 gives [B, C, A, D], just before D as asked.
  const int at = from < to ? to - 1 : to;
  options.insert(options.begin() + at, std::move(moving));
  return options;
}

OptionItem optionFromDialog(const QString& name, const QString& priceText) {
  return {trimWhiteSpace(name), MoneyInput::parseCentimes(priceText).value_or(0)};
}

OptionGroupEditPageState::OptionGroupEditPageState(QObject* parent) : QObject(parent) {}

OptionGroupEditPageState::OptionGroupEditPageState(ServiceContainer& container, std::optional<OptionGroup> group,
                                                   QObject* parent)
    : QObject(parent) {
  // Nothing has started yet, so this only stores the container; start then finds it and begins the
  // reading.
  attach(container);
  QVariant value;
  if (group)
    value = QVariantMap{{QStringLiteral("id"), group->id},
                        {QStringLiteral("name"), group->name},
                        {QStringLiteral("multiple"), group->multiple},
                        {QStringLiteral("options"), group->options}};
  start(value);
}

void OptionGroupEditPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is adopted. A later services object replaces the property but
  // not the container in use.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit servicesChanged();
}

void OptionGroupEditPageState::setLanguage(const QString& language) {
  // An empty language is ignored, so the texts keep the last one set, "fr" at first.
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void OptionGroupEditPageState::attach(ServiceContainer& container) {
  c_ = &container;
  if (started_) begin();
}

void OptionGroupEditPageState::start(const QVariant& group) {
  // Only the first call counts; a later one would overwrite what has been edited since.
  if (started_) return;
  started_ = true;
  const QVariantMap map = group.toMap();
  // A map without an id counts as a new group, and its other entries are then not read.
  if (group.isValid() && !group.isNull() && !map.value(QStringLiteral("id")).toString().isEmpty()) {
    OptionGroup row;
    row.id = map.value(QStringLiteral("id")).toString();
    row.name = map.value(QStringLiteral("name")).toString();
    row.multiple = map.value(QStringLiteral("multiple")).toBool();
    row.options = map.value(QStringLiteral("options")).toString();
    group_ = row;
    name_ = row.name;
    multiple_ = row.multiple;
    options_ = OptionItem::parse(row.options);
  } else {
    // A new group has no links to wait for.
    linksLoaded_ = true;
  }
  emit nameChanged();
  emit changed();
  if (c_) begin();
}

void OptionGroupEditPageState::begin() {
  // Both attach and start can lead here, and the flag keeps the links from being read twice. A new
  // group has none to read.
  if (begun_ || !group_) return;
  begun_ = true;
  runDetached(loadLinks());
}

// The editor does not wait for the links; until they arrive it cannot save.
QCoro::Task<void> OptionGroupEditPageState::loadLinks() {
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  // Turns null if the editor is destroyed while the read is suspended. The repository pointer and
  // the ids are copied into the coroutine for the same reason.
  QPointer<OptionGroupEditPageState> self(this);
  const std::shared_ptr<OptionRepository> repo = c_->read(optionRepositoryProvider);
  const QString tenantId = user->tenantId;
  const QString groupId = group_->id;
  // No value means the read failed, while an empty set means the group has no products. Only the
  // second may unlock saving.
  std::optional<QSet<QString>> ids;
  try {
    auto reading = repo->productIdsOf(tenantId, groupId);
    ids = co_await reading;
  } catch (...) {
    ids.reset();
  }
  if (!self) co_return;
  if (ids) {
    ids_ = *ids;
    linksLoaded_ = true;
  } else {
    errorKey_ = l10n::MessageKey("errorUnknown");
  }
  emit changed();
}

std::unique_ptr<AppLocalizations> OptionGroupEditPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language_));
}

// Shows the group's stored name rather than name_, so the title does not change while the user
// types.
QString OptionGroupEditPageState::title() const { return group_ ? group_->name : l10n()->optionGroupNew(); }

void OptionGroupEditPageState::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit nameChanged();
}

void OptionGroupEditPageState::setMultiple(bool multiple) {
  if (multiple == multiple_) return;
  multiple_ = multiple;
  emit changed();
}

QVariantList OptionGroupEditPageState::optionRows() const {
  QVariantList rows;
  const auto t = l10n();
  const MoneyFormatter money(language_, MoneyUnit::dirham);
  for (size_t i = 0; i < options_.size(); ++i) {
    const OptionItem& option = options_[i];
    // Two options may share a name, so the position in the key keeps their rows apart, as in
    // "0-Small" and "1-Small".
    rows << QVariantMap{{QStringLiteral("key"), QString::number(i) + QLatin1Char('-') + option.name},
                        {QStringLiteral("name"), option.name},
                        {QStringLiteral("priceText"),
                         option.price != 0 ? QStringLiteral("+ ") + money.format(option.price) : t->optionFree()}};
  }
  return rows;
}

QStringList OptionGroupEditPageState::ids() const {
  QStringList ids(ids_.begin(), ids_.end());
  // A QSet has no dependable order; sorting gives the same list for the same set.
  ids.sort();
  return ids;
}

QString OptionGroupEditPageState::linkedText() const { return l10n()->productsCount(qint64(ids_.size())); }

QString OptionGroupEditPageState::errorText() const {
  return errorKey_.isEmpty() ? QString() : l10n()->text(errorKey_);
}

QVariantMap OptionGroupEditPageState::optionDialogTexts(int position) const {
  if (position < 0 || position >= int(options_.size()))
    return {{QStringLiteral("name"), QString()}, {QStringLiteral("price"), QString()}};
  const OptionItem& option = options_[size_t(position)];
  return {{QStringLiteral("name"), option.name},
          {QStringLiteral("price"), option.price != 0 ? MoneyInput::format(option.price) : QString()}};
}

void OptionGroupEditPageState::applyOptionDialog(int position, const QVariant& answer) {
  const bool existing = position >= 0 && position < int(options_.size());
  // The type is tested before the text, so only a real string "delete" removes an option. An
  // answer that is neither this nor a map, such as an empty one, ends at the check below without a
  // change.
  if (answer.typeId() == QMetaType::QString && answer.toString() == QLatin1String("delete")) {
    if (!existing) return;
    options_.erase(options_.begin() + position);
    emit changed();
    return;
  }
  if (answer.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap map = answer.toMap();
  const OptionItem option =
      optionFromDialog(map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("price")).toString());
  if (option.name.isEmpty()) return;
  if (existing)
    options_[size_t(position)] = option;
  else
    options_.push_back(option);
  emit changed();
}

void OptionGroupEditPageState::moveOption(int from, int to) {
  std::vector<OptionItem> moved = movedOption(options_, from, to);
  // Dropping an option into the gap on either side of itself gives back an equal list, so no
  // change is announced.
  if (moved == options_) return;
  options_ = std::move(moved);
  emit changed();
}

void OptionGroupEditPageState::setIds(const QStringList& ids) {
  if (!linksLoaded_) return;
  const QSet<QString> set(ids.begin(), ids.end());
  // Compared as sets, so another order or a repeated id does not count as a change.
  if (set == ids_) return;
  ids_ = set;
  emit changed();
}

void OptionGroupEditPageState::save() { runDetached(runSave()); }

void OptionGroupEditPageState::remove() { runDetached(runRemove()); }

QCoro::Task<void> OptionGroupEditPageState::runSave() {
  // A second save while one is running stops here, because busy_ makes canSave false.
  if (!canSave() || !c_) co_return;
  if (trimWhiteSpace(name_).isEmpty()) {
    errorKey_ = l10n::MessageKey("errorRequired");
    emit changed();
    co_return;
  }
  if (options_.empty()) {
    errorKey_ = l10n::MessageKey("optionsNeedOne");
    emit changed();
    co_return;
  }
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  // Set before the first suspension, so a save or removal requested while this one waits finds it
  // and returns.
  busy_ = true;
  errorKey_ = {};
  emit changed();
  QPointer<OptionGroupEditPageState> self(this);
  const std::shared_ptr<OptionRepository> repo = c_->read(optionRepositoryProvider);
  // The save works on these copies: edits made while it runs do not alter it, and it does not
  // depend on the editor staying alive. An empty groupId stands for a new group.
  const QString tenantId = user->tenantId;
  const std::optional<QString> groupId = group_ ? std::optional<QString>(group_->id) : std::nullopt;
  const bool multiple = multiple_;
  const QString name = name_;
  const std::vector<OptionItem> options = options_;
  const QSet<QString> ids = ids_;
  bool ok = true;
  try {
    auto saving = repo->save(tenantId, groupId, multiple, name, options, ids);
    co_await saving;
  } catch (...) {
    ok = false;
  }
  if (!self) co_return;
  // busy_ stays true after a success, so no second save can start before the page has closed.
  if (ok) {
    emit closed();
    co_return;
  }
  // Everything typed stays; the next save checks again.
  busy_ = false;
  errorKey_ = l10n::MessageKey("errorUnknown");
  emit changed();
}

QCoro::Task<void> OptionGroupEditPageState::runRemove() {
  // Unlike saving, this does not wait for the links, since archiving needs only the tenant and
  // group ids.
  if (!group_ || busy_ || !c_) co_return;
  const std::optional<AuthUser> user = c_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  busy_ = true;
  emit changed();
  QPointer<OptionGroupEditPageState> self(this);
  const std::shared_ptr<OptionRepository> repo = c_->read(optionRepositoryProvider);
  const QString tenantId = user->tenantId;
  const QString groupId = group_->id;
  bool ok = true;
  try {
    auto archiving = repo->archive(tenantId, groupId);
    co_await archiving;
  } catch (...) {
    ok = false;
  }
  if (!self) co_return;
  if (ok) {
    emit closed();
    co_return;
  }
  // Released after a failure only, so the user can try again.
  busy_ = false;
  errorKey_ = l10n::MessageKey("errorUnknown");
  emit changed();
}
