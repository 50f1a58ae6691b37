#pragma once

// The More page ("/more"): the signed-in account's card, the management pages (the online orders
// with their new count while the catalogue takes orders), the settings (asked for with a
// manager's PIN when the employee may not), the appearance tile for those who may not open the
// settings, the maker's pages and signing out.

#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

#include "features/home/application/settings/localized_page_state.h"

class AuthController;
class CurrentEmployee;
class PreferencesController;

class MorePageState : public LocalizedPageState {
  Q_OBJECT
  // For SettingsColumn: {element: "profile"} while someone is signed in, then the groups.
  Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
  // {initial, fullName, storeLine, contactLine, unverified, role}; empty when signed out.
  Q_PROPERTY(QVariantMap profile READ profile NOTIFY entriesChanged)
  Q_PROPERTY(QString version READ version NOTIFY entriesChanged)

 public:
  explicit MorePageState(QObject* parent = nullptr);
  ~MorePageState() override;

  const QVariantList& entries() const { return entries_; }
  const QVariantMap& profile() const { return profile_; }
  QString version() const;

  // A tile was pressed: a route is pushed (navigate); the settings tile asks for the permission
  // first (permissionWanted, answered with answerPermission); rating and sharing open the store
  // page or hand the text on (openAddress, shareText).
  Q_INVOKABLE void open(const QString& tileId);
  // The manager's PIN dialog answered; a yes opens the settings hub.
  Q_INVOKABLE void answerPermission(bool granted);
  // After the confirmation: ends the session (the router then leaves the signed-in pages).
  Q_INVOKABLE void logout();

 signals:
  void entriesChanged();
  // The view asks requirePermission(permission) and answers; on a yes it lends the permission
  // to open location before navigating there.
  void permissionWanted(const QString& permission, const QString& location);
  void navigate(const QString& location);
  void openAddress(const QUrl& address);
  void shareText(const QString& text);

 protected:
  void attached(ServiceContainer& ref) override;
  void rebuild() override;

 private:
  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<CurrentEmployee> employee_;
  std::shared_ptr<PreferencesController> preferences_;
  QVariantList entries_;
  QVariantMap profile_;
  QMap<QString, QString> routes_;
  bool takesOrders_ = false;
  int newOrders_ = 0;
};
