#pragma once

// The appearance page ("/settings/appearance"): the interface language and the theme mode of
// this device, each applied at once through the preferences' controller, which then stores it
// ("prefs.locale", "prefs.themeMode").

#include <QtCore/QVariantList>

#include <memory>

#include "features/home/application/settings/localized_page_state.h"

class PreferencesController;

class AppearancePageState : public LocalizedPageState {
  Q_OBJECT
  // {code, badge (the code in capitals), name (the language's own), current}, in the catalogue's
  // order: ar, en, es, fr, it, tr.
  Q_PROPERTY(QVariantList languages READ languages NOTIFY choicesChanged)
  // {mode, icon, label, hint, current}: system, light, dark.
  Q_PROPERTY(QVariantList themes READ themes NOTIFY choicesChanged)

 public:
  static constexpr int kWideFrom = 760;

  explicit AppearancePageState(QObject* parent = nullptr);
  ~AppearancePageState() override;

  const QVariantList& languages() const { return languages_; }
  const QVariantList& themes() const { return themes_; }
  Q_INVOKABLE static bool isWide(qreal width) { return width >= kWideFrom; }

  // Also when it is already the current one (nothing visible changes then).
  Q_INVOKABLE void chooseLanguage(const QString& code);
  Q_INVOKABLE void chooseTheme(const QString& mode);

 signals:
  void choicesChanged();

 protected:
  void attached(ServiceContainer& ref) override;
  void rebuild() override;

 private:
  std::shared_ptr<PreferencesController> preferences_;
  QVariantList languages_;
  QVariantList themes_;
};
