#pragma once

// An in-process cloud service behind the SyncApi interface, for the sync engine's tests: it keeps
// per account the rows pushed to it (each with a sequence number and the pushing device in "o")
// and the files put, so that two engines on two databases sync through one FakeSyncApi. Every call
// is recorded with the body the HTTP client would send; a test scripts failures with `before` and
// pull pages with `pages`.
//
// Each call awaits a zero timer first, as a request waits for its reply, so that other work of the
// event loop can come between a call and its answer. (Replies are copies: QCoro moves out of a
// member handed to co_return.)

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/sync/sync_api.h"

class FakeSyncApi final : public SyncApi {
 public:
  struct Request {
    QString op;                    // "push", "pull", "link", "getFile", …
    std::optional<QString> token;  // the bearer token, when the call sends one
    Json body;                     // the JSON body, the query ({"since"}, {"lang"}) or {"name", "bytes"}
  };

  struct Device {
    QString id, name, platform, code, token;
    bool revoked = false;
  };

  struct Account {
    QString tenantId;
    QStringList identifiers;  // phone and e-mail of the user who linked
    std::vector<Json> log;    // {"t", "id", "seq", "del"|"d", "o"} in sequence order
    std::map<QString, QByteArray> files;
    std::vector<Device> devices;
    CloudAccount record;
  };

  // Called with the operation's name before each call; a test throws from it to script a failure.
  std::function<void(const QString& op)> before;
  // Pages that pull answers, in order, before it answers from the account's log.
  std::deque<PullPage> pages;
  // The rows of one page of the log.
  int pageSize = 500;
  // Answers of the calls that have no account state.
  std::function<CodeVerification(const QString& channel, const QString& target, const QString& code,
                                 const CloudDevice& device)>
      onVerifyCode;
  std::map<QString, qint64> invites;
  std::vector<Json> noticeList;

  std::vector<Request> requests;
  std::vector<Account> accounts;

  // The requests of one operation, in order.
  std::vector<Request> sent(const QString& op) const {
    std::vector<Request> out;
    for (const Request& r : requests)
      if (r.op == op) out.push_back(r);
    return out;
  }
  QStringList ops() const {
    QStringList out;
    for (const Request& r : requests) out << r.op;
    return out;
  }
  Account* accountOf(const QString& tenantId) {
    for (Account& a : accounts)
      if (a.tenantId == tenantId) return &a;
    return nullptr;
  }
  // A session of the account (made when missing) for that device, as a link would open it.
  QString grant(const QString& tenantId, const QString& deviceId) {
    Account* account = accountOf(tenantId);
    if (!account) {
      accounts.push_back(Account{});
      account = &accounts.back();
      account->tenantId = tenantId;
    }
    const CloudDevice device{deviceId, QStringLiteral("windows ") + deviceId.left(4), QStringLiteral("windows")};
    return open(*account, device, Json{{"id", tenantId.toStdString()}}, {}).token;
  }
  // A row as another device of the account would push it.
  void addRow(const QString& tenantId, Json row, const QString& origin = QStringLiteral("other-device")) {
    Account& a = *accountOf(tenantId);
    row["seq"] = qint64(a.log.size()) + 1;
    row["o"] = origin.toStdString();
    a.log.push_back(std::move(row));
  }

  QCoro::Task<CloudAccount> me(QString token) override {
    auto reply = answer(QStringLiteral("me"), token, Json::object());
    co_await reply;
    co_return CloudAccount(find(token).first->record);
  }

  QCoro::Task<CloudLogin> link(Json tenant, Json user, QString password, std::optional<QString> proof,
                               std::optional<QString> passwordHash, std::optional<QString> invite,
                               CloudDevice device) override {
    Json body = Json::object();
    body["tenant"] = tenant;
    body["user"] = user;
    body["password"] = password.toStdString();
    if (proof) body["proof"] = proof->toStdString();
    if (passwordHash) body["passwordHash"] = passwordHash->toStdString();
    if (invite) body["invite"] = invite->toStdString();
    body["device"] = deviceJson(device);
    auto reply = answer(QStringLiteral("link"), std::nullopt, body);
    co_await reply;
    const QString tenantId = QString::fromStdString(tenant.value("id", ""));
    Account* account = accountOf(tenantId);
    if (!account) {
      accounts.push_back(Account{});
      account = &accounts.back();
      account->tenantId = tenantId;
    }
    for (const char* key : {"phone", "email"})
      if (user.contains(key) && user[key].is_string()) account->identifiers << QString::fromStdString(user[key]);
    co_return open(*account, device, tenant, user);
  }

  QCoro::Task<CloudLogin> login(QString identifier, QString password, CloudDevice device) override {
    Json body = Json::object();
    body["identifier"] = identifier.toStdString();
    body["password"] = password.toStdString();
    body["device"] = deviceJson(device);
    auto reply = answer(QStringLiteral("login"), std::nullopt, body);
    co_await reply;
    for (Account& a : accounts)
      if (a.identifiers.contains(identifier)) co_return open(a, device, Json{{"id", a.tenantId.toStdString()}}, {});
    throw CloudException(QStringLiteral("no_account"), 404, Json{{"error", "no_account"}});
  }

  QCoro::Task<bool> requestCode(QString channel, QString target, QString lang) override {
    auto reply = answer(
        QStringLiteral("requestCode"), std::nullopt,
        Json{{"channel", channel.toStdString()}, {"target", target.toStdString()}, {"lang", lang.toStdString()}});
    co_await reply;
    for (const Account& a : accounts)
      if (a.identifiers.contains(target)) co_return true;
    co_return false;
  }

  QCoro::Task<CodeVerification> verifyCode(QString channel, QString target, QString code, CloudDevice device,
                                           std::optional<QString> newPassword) override {
    Json body = Json::object();
    body["channel"] = channel.toStdString();
    body["target"] = target.toStdString();
    body["code"] = code.toStdString();
    body["device"] = deviceJson(device);
    if (newPassword) body["newPassword"] = newPassword->toStdString();
    auto reply = answer(QStringLiteral("verifyCode"), std::nullopt, body);
    co_await reply;
    if (onVerifyCode) co_return onVerifyCode(channel, target, code, device);
    for (Account& a : accounts)
      if (a.identifiers.contains(target))
        co_return CodeVerification{open(a, device, Json{{"id", a.tenantId.toStdString()}}, {}), std::nullopt};
    co_return CodeVerification{std::nullopt, QStringLiteral("proof-") + target};
  }

  QCoro::Task<void> changePassword(QString token, QString current, QString next) override {
    auto reply = answer(QStringLiteral("changePassword"), token,
                        Json{{"current", current.toStdString()}, {"next", next.toStdString()}});
    co_await reply;
    find(token);
  }

  QCoro::Task<void> deleteAccount(QString token, std::optional<QString> password,
                                  std::optional<QString> code) override {
    auto reply =
        answer(QStringLiteral("deleteAccount"), token,
               code ? Json{{"code", code->toStdString()}} : Json{{"password", password.value_or("").toStdString()}});
    co_await reply;
    find(token);
  }

  QCoro::Task<std::optional<qint64>> checkInvite(QString code) override {
    auto reply = answer(QStringLiteral("checkInvite"), std::nullopt, Json{{"code", code.toStdString()}});
    co_await reply;
    const auto it = invites.find(code);
    if (it == invites.end()) co_return std::nullopt;
    co_return qint64(it->second);
  }

  QCoro::Task<std::vector<Json>> devices(QString token) override {
    auto reply = answer(QStringLiteral("devices"), token, Json::object());
    co_await reply;
    const auto [account, me] = find(token);
    std::vector<Json> out;
    for (const Device& d : account->devices)
      out.push_back(Json{{"id", d.id.toStdString()},
                         {"name", d.name.toStdString()},
                         {"platform", d.platform.toStdString()},
                         {"code", d.code.toStdString()},
                         {"current", d.id == me->id},
                         {"revoked", d.revoked},
                         {"lastSeenAt", nullptr}});
    co_return out;
  }

  QCoro::Task<void> revoke(QString token, QString id) override {
    auto reply = answer(QStringLiteral("revoke"), token, Json{{"id", id.toStdString()}});
    co_await reply;
    for (Device& d : find(token).first->devices)
      if (d.id == id) d.revoked = true;
  }

  QCoro::Task<std::vector<Json>> notices(std::optional<QString> token, QString lang) override {
    auto reply = answer(QStringLiteral("notices"), token, Json{{"lang", lang.toStdString()}});
    co_await reply;
    co_return std::vector<Json>(noticeList);
  }

  QCoro::Task<void> noticeEvent(QString token, qint64 id, QString event) override {
    auto reply = answer(QStringLiteral("noticeEvent"), token, Json{{"id", id}, {"event", event.toStdString()}});
    co_await reply;
    find(token);
  }

  QCoro::Task<PullPage> pull(QString token, qint64 since) override {
    auto reply = answer(QStringLiteral("pull"), token, Json{{"since", since}});
    co_await reply;
    Account* account = find(token).first;
    if (!pages.empty()) {
      PullPage page = std::move(pages.front());
      pages.pop_front();
      co_return page;
    }
    PullPage page;
    page.next = since;
    for (const Json& row : account->log) {
      const qint64 seq = row["seq"].get<qint64>();
      if (seq <= since) continue;
      if (int(page.rows.size()) == pageSize) {
        page.more = true;
        break;
      }
      page.rows.push_back(row);
      page.next = seq;
    }
    co_return page;
  }

  QCoro::Task<void> push(QString token, std::vector<Json> rows, qint64 since) override {
    auto reply = answer(QStringLiteral("push"), token, Json{{"rows", rows}, {"since", since}});
    co_await reply;
    const auto [account, device] = find(token);
    for (Json row : rows) {
      row["seq"] = qint64(account->log.size()) + 1;
      row["o"] = device->id.toStdString();
      account->log.push_back(std::move(row));
    }
  }

  QCoro::Task<std::optional<QByteArray>> getFile(QString token, QString name) override {
    auto reply = answer(QStringLiteral("getFile"), token, Json{{"name", name.toStdString()}});
    co_await reply;
    Account* account = find(token).first;
    const auto it = account->files.find(name);
    if (it == account->files.end()) co_return std::nullopt;
    co_return QByteArray(it->second);
  }

  QCoro::Task<void> putFile(QString token, QString name, QByteArray bytes) override {
    auto reply =
        answer(QStringLiteral("putFile"), token, Json{{"name", name.toStdString()}, {"bytes", bytes.toStdString()}});
    co_await reply;
    find(token).first->files[name] = bytes;
  }

 private:
  static Json deviceJson(const CloudDevice& d) {
    Json out = Json::object();
    out["id"] = d.id.toStdString();
    out["name"] = d.name.toStdString();
    out["platform"] = d.platform.toStdString();
    return out;
  }

  // Records the call and waits as a request does; then the scripted failure, if any.
  QCoro::Task<void> answer(QString op, std::optional<QString> token, Json body) {
    requests.push_back(Request{op, token, std::move(body)});
    auto wait = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await wait;
    if (before) before(op);
  }

  CloudLogin open(Account& account, const CloudDevice& device, Json tenant, Json user) {
    Device* known = nullptr;
    for (Device& d : account.devices)
      if (d.id == device.id) known = &d;
    if (!known) {
      account.devices.push_back(Device{
          device.id, device.name, device.platform, QStringLiteral("D%1").arg(account.devices.size() + 1), {}, false});
      known = &account.devices.back();
    }
    known->revoked = false;
    known->token = QStringLiteral("tok-%1-%2").arg(account.tenantId).arg(++tokens_);
    CloudLogin login;
    login.deviceCode = known->code;
    login.tenant = std::move(tenant);
    login.token = known->token;
    if (!user.is_null()) login.user = std::move(user);
    return login;
  }

  // The account and device of a token; "bad_token" for a token the service never gave (or took
  // back), "device_revoked" for a revoked device.
  std::pair<Account*, Device*> find(const QString& token) {
    for (Account& a : accounts)
      for (Device& d : a.devices)
        if (d.token == token) {
          if (d.revoked) throw CloudException(QStringLiteral("device_revoked"), 401, Json{{"error", "device_revoked"}});
          return {&a, &d};
        }
    throw CloudException(QStringLiteral("bad_token"), 401, Json{{"error", "bad_token"}});
  }

  int tokens_ = 0;
};
