#pragma once

// The accounts of the device as the sign-in state sees them. Every operation signals account
// failures with AuthException and lets database failures through unchanged.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "features/auth/domain/auth_model.h"

// An account known to the cloud service, to be kept on the device. The texts are stored as
// given: the service has already normalised them.
struct CloudUserData {
  std::optional<QString> email;
  bool emailVerified = false;
  QString fullName;
  QString id;
  QString password;
  std::optional<QString> phone;
  bool phoneVerified = false;
  QString role;
  QString tenantId;
};

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // The user of the stored session, or nothing (a stale session is forgotten).
  virtual QCoro::Task<std::optional<AuthUser>> restoreSession() = 0;
  // Signs in with an identifier as typed: tooManyAttempts or invalidCredentials.
  virtual QCoro::Task<AuthUser> login(QString identifier, QString password) = 0;
  virtual QCoro::Task<void> logout() = 0;
  // Creates the tenant, its store, its default depot and the owner, and signs the owner in:
  // invalidCredentials, identifierRequired or accountExists.
  virtual QCoro::Task<AuthUser> signup(SignupData data) = 0;
  // Stores a user of the cloud account (inserted, or updated on the same id) and signs it in.
  virtual QCoro::Task<AuthUser> importCloudUser(CloudUserData user) = 0;
  // Sets or clears the verified marks (an absent flag keeps its mark); nothing when no user
  // has the id.
  virtual QCoro::Task<std::optional<AuthUser>> setVerified(QString userId, std::optional<bool> email,
                                                           std::optional<bool> phone) = 0;
  virtual QCoro::Task<bool> verifyPassword(QString userId, QString password) = 0;
  // Renames the store and the tenant and changes the user's names and identifiers:
  // invalidCredentials, identifierRequired or accountExists.
  virtual QCoro::Task<AuthUser> updateProfile(AuthUser user, ProfileInput input) = 0;
  // invalidCredentials when current is not the user's password.
  virtual QCoro::Task<void> changePassword(QString userId, QString current, QString next) = 0;
};
