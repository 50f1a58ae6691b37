/*
 * Presents the interface languages as a list for the view and passes the user's choice to the
 * preferences. The step supplies the suggestion and the shop's dial code, and the preferences hold
 * the current language. A change in either is forwarded as changed(), which makes the view read
 * choices() again. The suggestion to apply is fixed at construction but set only when shown() is
 * called.
 */
#include "features/auth/application/language_step_page_state.h"

#include <QtCore/QVariantMap>

#include "core/format/phone_number.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"

LanguageStepPageState::LanguageStepPageState(std::shared_ptr<LanguageStep> step,
                                             std::shared_ptr<PreferencesController> preferences, QObject* parent)
    : QObject(parent), step_(std::move(step)), preferences_(std::move(preferences)) {
  // A language someone picked (on the welcome or sign-up page, or in an earlier run) stays.
  if (step_->pending() && !preferences_->localeChosen()) toApply_ = step_->suggested();
  connect(step_.get(), &LanguageStep::changed, this, &LanguageStepPageState::changed);
  connect(preferences_.get(), &PreferencesController::changed, this, &LanguageStepPageState::changed);
}

LanguageStepPageState::~LanguageStepPageState() = default;

QStringList LanguageStepPageState::codes() const {
  QStringList out;
  const QString suggested = step_->pending() ? step_->suggested() : QString();
  // The suggestion goes first and is skipped in the loop, so it appears once: with A, B, C
  // supported and B suggested, the order is B, A, C.
  if (!suggested.isEmpty()) out << suggested;
  for (const QString& code : supportedLocales())
    if (code != suggested) out << code;
  return out;
}

QVariantList LanguageStepPageState::choices() const {
  // Brought to canonical form so that it can be compared with the listed codes.
  const QString current = canonicalLanguageCode(preferences_->locale());
  const QString suggested = step_->pending() ? step_->suggested() : QString();
  const PhoneCountry& country = PhoneNumber::country(step_->dialCode());
  QVariantList out;
  for (const QString& code : codes()) {
    // Without a pending question suggested is empty, so no listed code is marked as recommended.
    const bool recommended = code == suggested;
    out << QVariantMap{{QStringLiteral("code"), code},
                       {QStringLiteral("name"), languageName(code)},
                       {QStringLiteral("selected"), code == current},
                       {QStringLiteral("recommended"), recommended},
                       {QStringLiteral("countryFlag"), recommended ? country.flag : QString()},
                       {QStringLiteral("countryNameKey"), recommended ? country.nameKey.toString() : QString()}};
  }
  return out;
}

void LanguageStepPageState::shown() {
  // Empty when no question was pending or a language had already been picked; the current language
  // then stays.
  if (!toApply_.isEmpty()) preferences_->setLocale(toApply_);
}

void LanguageStepPageState::choose(const QString& code) { preferences_->setLocale(code); }

void LanguageStepPageState::finish() { step_->done(); }
