/*
 * Turns the signed-in account's option groups into rows for the page. attach takes the shared list
 * from the container and passes its changed signal on as this object's own; before that the status
 * is "loading" and there are no rows. Rows are built anew on each read, so a language change only
 * has to emit the signal for texts and prices to follow.
 */
#include "features/stock/application/option_groups/option_groups_page_state.h"

#include <QtCore/QLocale>

#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "features/stock/data/option_repository.h"
#include "l10n/app_localizations.h"

QString optionsSummary(const std::vector<OptionItem>& options, const MoneyFormatter& money) {
  QStringList parts;
  for (const OptionItem& option : options)
    parts << (option.price == 0 ? option.name : option.name + QStringLiteral(" +") + money.format(option.price));
  return parts.join(QStringLiteral("  ·  "));
}

OptionGroupsPageState::OptionGroupsPageState(QObject* parent) : QObject(parent) {}

OptionGroupsPageState::OptionGroupsPageState(ServiceContainer& container, QObject* parent) : QObject(parent) {
  attach(container);
}

void OptionGroupsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // list_ doubles as the sign that a container was adopted, so a later services object neither
  // replaces the list nor connects a second time.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !list_) attach(*c);
  emit servicesChanged();
}

void OptionGroupsPageState::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void OptionGroupsPageState::attach(ServiceContainer& container) {
  list_ = container.read(optionGroupsProvider);
  connect(list_.get(), &SignedInQueryBase::changed, this, &OptionGroupsPageState::changed);
  emit changed();
}

QString OptionGroupsPageState::status() const {
  if (!list_ || list_->loading()) return QStringLiteral("loading");
  // The error counts only when there are no rows: a list that still holds groups after a failed
  // read stays "ready".
  if (list_->value().empty()) return list_->error().isEmpty() ? QStringLiteral("empty") : QStringLiteral("failed");
  return QStringLiteral("ready");
}

QVariantList OptionGroupsPageState::groups() const {
  QVariantList rows;
  if (!list_) return rows;
  const auto t = lookupAppLocalizations(QLocale(language_));
  const MoneyFormatter money(language_, MoneyUnit::dirham);
  for (const OptionGroup& group : list_->value()) {
    // The inner map carries the keys the editor's start() reads, with the options still in their
    // stored text, which the editor parses itself.
    rows << QVariantMap{{QStringLiteral("id"), group.id},
                        {QStringLiteral("name"), group.name},
                        {QStringLiteral("summary"), optionsSummary(OptionItem::parse(group.options), money)},
                        {QStringLiteral("choice"), group.multiple ? t->optionMultipleShort() : t->optionSingleShort()},
                        {QStringLiteral("group"), QVariantMap{{QStringLiteral("id"), group.id},
                                                              {QStringLiteral("name"), group.name},
                                                              {QStringLiteral("multiple"), group.multiple},
                                                              {QStringLiteral("options"), group.options}}}};
  }
  return rows;
}
