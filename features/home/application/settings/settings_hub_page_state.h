#pragma once

// The settings hub ("/settings"): every settings page in its group, found by a search that
// folds accents and case. The tax tile follows the shop's tax settings and the appearance tile
// the preferences.

#include <QtCore/QVariantList>

#include <memory>

#include "features/home/application/settings/localized_page_state.h"

class PreferencesController;
class TaxSettingsController;

class SettingsHubPageState : public LocalizedPageState {
  Q_OBJECT
  // The groups in order, as SettingsColumn takes them.
  Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
  // The folded search text, "" at first.
  Q_PROPERTY(QString query READ query NOTIFY queryChanged)

 public:
  explicit SettingsHubPageState(QObject* parent = nullptr);
  ~SettingsHubPageState() override;

  const QVariantList& groups() const { return groups_; }
  const QString& query() const { return query_; }

  // Each change of the search field's text.
  Q_INVOKABLE void search(const QString& typed);

 signals:
  void groupsChanged();
  void queryChanged();

 protected:
  void attached(ServiceContainer& ref) override;
  void rebuild() override;

 private:
  std::shared_ptr<TaxSettingsController> tax_;
  std::shared_ptr<PreferencesController> preferences_;
  QVariantList groups_;
  QString query_;
};
