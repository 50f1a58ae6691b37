/*
 * Runs the common start of the settings pages: the first container found is kept, attached fetches
 * the page's services, and rebuild writes its texts. Later language changes reload the texts and
 * rebuild again.
 */
#include "features/home/application/settings/localized_page_state.h"

#include <QtCore/QLocale>

#include "core/container/service_scope.h"
#include "l10n/app_localizations.h"

// language_ is declared before l10n_, so its default is already set when the texts are looked up.
LocalizedPageState::LocalizedPageState(QObject* parent)
    : QObject(parent), l10n_(lookupAppLocalizations(QLocale(language_))) {}

LocalizedPageState::~LocalizedPageState() = default;

void LocalizedPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Services without a container leave the page unattached, and a later object can still supply
  // one. Once attached, the page keeps its first container even if services changes.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit servicesChanged();
}

void LocalizedPageState::attach(ServiceContainer& ref) {
  if (ref_) return;
  // Set before the two calls, because overrides may use ref() in them.
  ref_ = &ref;
  attached(ref);
  rebuild();
}

void LocalizedPageState::setLanguage(const QString& language) {
  if (language == language_ || language.isEmpty()) return;
  language_ = language;
  l10n_ = lookupAppLocalizations(QLocale(language_));
  // Before attachment only the texts change; attach rebuilds with them later.
  if (ref_) rebuild();
  emit languageChanged();
}
