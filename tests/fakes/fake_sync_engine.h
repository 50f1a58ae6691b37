#pragma once

// A sync engine scripted by the test: each call runs the test's handler for it (returning or
// throwing) and is recorded with its arguments. A call without a handler behaves as the
// engine without a cloud service does.

#include <QtCore/QFuture>
#include <QtCore/QStringList>

#include <QCoro/QCoroFuture>

#include <functional>

#include "core/sync/sync_engine.h"

class FakeSyncEngine final : public SyncEngine {
 public:
  std::function<CloudLogin(const QString& identifier, const QString& password)> onLogin;
  std::function<bool(const QString& channel, const QString& target, const QString& lang)> onRequestCode;
  std::function<CodeVerification(const QString& channel, const QString& target, const QString& code,
                                 const std::optional<QString>& newPassword)>
      onVerifyCode;
  std::function<std::optional<CloudAccount>()> onMe;
  std::function<bool(const QString& current, const QString& next)> onChangePassword;
  std::function<bool(const QString& password, const std::optional<QString>& code)> onDeleteAccount;
  std::function<std::optional<qint64>(const QString& code)> onCheckInvite;
  std::function<void(const QString& password, const QString& tenantId, const QString& userId,
                     const std::optional<QString>& proof)>
      onLink;

  // "name(arg, arg, …)" per call, in order; an absent argument shows as "-".
  QStringList calls;

  // A reply for login and verifyCode.
  static CloudLogin session(const QString& userId, const QString& tenantId, Json user = Json::object()) {
    user["id"] = userId.toStdString();
    return CloudLogin{QStringLiteral("DEV1"), Json{{"id", tenantId.toStdString()}}, QStringLiteral("tok"), user};
  }

  // The link state and the pass, as the test sets them.
  std::optional<CloudSession> linked;
  std::function<SyncCounts()> onSync;
  qint64 queued = 0;
  // While set, a pass waits for it before it runs onSync: a pass that lasts until the test ends
  // it.
  std::optional<QFuture<void>> holdSync;

  // A copy: QCoro moves out of an lvalue given to co_return (its forwarding return_value), which
  // would leave `linked` holding an empty token after the first call.
  QCoro::Task<std::optional<CloudSession>> session() override { co_return std::optional<CloudSession>(linked); }
  QCoro::Task<SyncCounts> sync() override {
    record({QStringLiteral("sync")});
    if (holdSync) {
      QFuture<void> hold = *holdSync;
      co_await hold;
    }
    co_return onSync ? onSync() : SyncCounts{};
  }
  QCoro::Task<qint64> pending() override { co_return queued; }
  QCoro::Task<void> unlink() override {
    record({QStringLiteral("unlink")});
    linked.reset();
    co_return;
  }
  QCoro::Task<CloudDevice> device() override {
    co_return CloudDevice{QStringLiteral("d1"), QStringLiteral("windows d1"), QStringLiteral("windows")};
  }
  QCoro::Task<std::vector<Json>> devices() override { co_return std::vector<Json>{}; }
  QCoro::Task<void> revoke(QString id) override {
    record({QStringLiteral("revoke"), id});
    co_return;
  }
  QCoro::Task<std::vector<Json>> notices(QString lang) override {
    record({QStringLiteral("notices"), lang});
    co_return std::vector<Json>{};
  }
  QCoro::Task<void> noticeEvent(qint64 id, QString event) override {
    record({QStringLiteral("noticeEvent"), QString::number(id), event});
    co_return;
  }

  QCoro::Task<CloudLogin> login(QString identifier, QString password) override {
    record({QStringLiteral("login"), identifier, password});
    if (!onLogin) throw CloudException(QStringLiteral("network"));
    co_return onLogin(identifier, password);
  }
  QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) override {
    record({QStringLiteral("requestCode"), channel, target, lang});
    if (!onRequestCode) throw CloudException(QStringLiteral("network"));
    co_return onRequestCode(channel, target, lang);
  }
  QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code,
                                           std::optional<QString> newPassword) override {
    record({QStringLiteral("verifyCode"), channel, target, code, newPassword.value_or(QStringLiteral("-"))});
    if (!onVerifyCode) throw CloudException(QStringLiteral("network"));
    co_return onVerifyCode(channel, target, code, newPassword);
  }
  QCoro::Task<std::optional<CloudAccount>> me() override {
    record({QStringLiteral("me")});
    co_return onMe ? onMe() : std::nullopt;
  }
  QCoro::Task<bool> changePassword(QString current, QString next) override {
    record({QStringLiteral("changePassword"), current, next});
    co_return onChangePassword ? onChangePassword(current, next) : false;
  }
  QCoro::Task<bool> deleteAccount(QString password, std::optional<QString> code) override {
    record({QStringLiteral("deleteAccount"), password, code.value_or(QStringLiteral("-"))});
    co_return onDeleteAccount ? onDeleteAccount(password, code) : false;
  }
  QCoro::Task<std::optional<qint64>> checkInvite(QString code) override {
    record({QStringLiteral("checkInvite"), code});
    if (!onCheckInvite) throw CloudException(QStringLiteral("network"));
    co_return onCheckInvite(code);
  }
  QCoro::Task<void> link(QString password, QString tenantId, QString userId, std::optional<QString> proof) override {
    record({QStringLiteral("link"), password, tenantId, userId, proof.value_or(QStringLiteral("-"))});
    if (!onLink) throw CloudException(QStringLiteral("network"));
    onLink(password, tenantId, userId, proof);
    co_return;
  }

  // The names of the calls made, in order.
  QStringList names() const {
    QStringList out;
    for (const QString& call : calls) out << call.section(u'(', 0, 0);
    return out;
  }

 private:
  void record(QStringList parts) {
    const QString name = parts.takeFirst();
    calls << name + u'(' + parts.join(QStringLiteral(", ")) + u')';
  }
};
