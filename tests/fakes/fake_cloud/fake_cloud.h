#pragma once

// Our stand-in for the maker's cloud service (a test fixture, never shipped): accounts made by
// a link, devices with bearer tokens, one sequence of pushed rows per account given back by
// pull in pages, photo files, one-time codes, proofs, invitations and notices; and per account the
// online catalogue's settings and the orders placed on it, answered through their status.
//
// It speaks the service's HTTP interface as the client must use it and checks what it is sent:
// header names and values, the bearer token, each body and the order of its keys, the encoding
// of path segments. Every request is recorded; every fault found is kept in problems() (and
// answered 400 "fake_bad_request") for the test to assert on. A test can also script the next
// replies of a route: a failure, a stall (no answer ever), a connection dropped in the middle of
// the body, or a body trickled out byte by byte; and faults at a chosen point: the service's own
// reply cut after N bytes (the request was carried out, the client never learns it), or the
// connection closed while the request is still arriving (the service never sees it).
//
// This class is the logic alone, usable in-process; FakeCloudServer (fake_cloud_server.h) puts
// it on a loopback port, and the program fake_cloud (fake_cloud_main.cpp) keeps it in a folder.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/json/json.h"
#include "core/sync/sync_api.h"

struct FakeCloudRequest {
  QByteArray method;
  // The path and query as sent, percent-encoding kept.
  QByteArray target;
  // As sent, names in their own case.
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The target before "?", still encoded.
  QByteArray path() const;
  // A query value, decoded; nothing when absent.
  std::optional<QString> query(const QString& key) const;
  // The first header of that name in any case.
  std::optional<QByteArray> header(const QByteArray& name) const;
  // The body as JSON; null when it is not JSON.
  Json json() const;
};

struct FakeCloudReply {
  enum class Delivery {
    whole,    // the status, the headers and the body
    stall,    // nothing, ever (the connection stays open)
    drop,     // the headers and half of the body, then the connection is closed
    trickle,  // the headers, then the body a byte every 50 ms
    cut,      // the first cutAfter bytes of the whole reply (status line and headers included;
              // never all of it), then the connection is closed
  };
  int status = 200;
  QByteArray body;
  QByteArray contentType = QByteArrayLiteral("application/json");
  // Further headers of the reply.
  QList<QPair<QByteArray, QByteArray>> headers;
  Delivery delivery = Delivery::whole;
  qsizetype cutAfter = 0;

  static FakeCloudReply json(int status, const Json& body);
};

class FakeCloud {
 public:
  // With a folder, the service's state is read from it and written back after every change,
  // so that it survives restarts; without one it lives in memory.
  explicit FakeCloud(QString dataDir = QString());
  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;

  // One request, recorded and checked; the reply the service gives.
  FakeCloudReply handle(FakeCloudRequest request);

  // --- What arrived

  const std::vector<FakeCloudRequest>& requests() const { return requests_; }
  // The requests whose "METHOD path" begins with route (see reply()).
  std::vector<FakeCloudRequest> requestsTo(const QString& route) const;
  void clearRequests() { requests_.clear(); }
  // What was wrong in the requests, one line each (empty when everything was as it must be).
  const QStringList& problems() const { return problems_; }
  void clearProblems() { problems_.clear(); }

  // --- Scripted replies

  // The next `times` requests (-1: all of them) whose "METHOD path" begins with route
  // ("POST /v1/sync/push", "GET /v1/files/") get this reply in place of the service's own;
  // they are still recorded and checked. Scripts are taken in the order they were given.
  void reply(QString route, FakeCloudReply reply, int times = 1);
  void fail(QString route, int status, QByteArray body = QByteArray(), int times = 1);
  void stall(QString route, int times = 1);
  void drop(QString route, int times = 1);
  void trickle(QString route, int times = 1);
  // The service carries the request out, and its reply is cut after `bytes` bytes (at most all
  // but the last byte), the connection then closed.
  void cutReply(QString route, qsizetype bytes, int times = 1);
  // Over FakeCloudServer: the connection is closed once `bytes` bytes of the request (its head
  // included) have arrived, or when the request is whole if it is shorter; the service never
  // sees the request, and it is not recorded.
  void cutRequest(QString route, qsizetype bytes, int times = 1);
  // The next requests of the route are the service's own business, whole: placed before a fault
  // to aim it at a later request (the second push of a pass, the third pull page).
  void letThrough(QString route, int times = 1);
  // Drops every script not used yet.
  void clearScripts() { scripts_.clear(); }
  // For FakeCloudServer, once the request line of a request has arrived ("METHOD path"): the
  // number of bytes after which its connection is to be closed, when the first script of the
  // route says so (that script is then used up).
  std::optional<qsizetype> takeRequestCut(const QString& where);

  // --- The service's world

  // Rows per pull page (500 unless told).
  void setPageSize(int rows) { pageSize_ = rows; }
  // The one-time code that verifies ("123456" unless told).
  void setCode(QString code);
  // An invitation; a null discount makes a reply without "discount".
  void setInvite(QString code, Json discount);
  void setNotices(QString lang, std::vector<Json> notices);
  // Tokens and proofs become "tok_1", "proof_2", … (random unless told), for golden files.
  void makeSecretsPredictable() { secretsMade_ = 0; }
  // The time of "lastSeenAt" (the system clock unless told).
  void setNow(std::function<qint64()> nowMs) { now_ = std::move(nowMs); }

  // An account as a link would make it (user: {"id", "fullName", "phone", "email", "role"}).
  void addAccount(Json tenant, Json user, QString password);
  // Signs a device into an account; its token.
  QString addDevice(const QString& tenantId, const CloudDevice& device);
  // The device's token then answers 403 "device_revoked".
  void revokeDevice(const QString& deviceId);
  // Rows as if a device had pushed them ({"t", "id", "del": true} or {"t", "id", "d", ["u"]}).
  void addRows(const QString& tenantId, const QString& deviceId, const std::vector<Json>& rows);
  void addFile(const QString& tenantId, const QString& name, QByteArray bytes);

  // The account's catalogue as the service stores it (without "newOrders").
  void setCatalogue(const QString& tenantId, Json settings);
  Json catalogue(const QString& tenantId) const;
  // A slug that another shop holds: saving it answers 409 "taken", and it is not free.
  void takeSlug(QString slug) { takenSlugs_ << std::move(slug); }
  // An order as a customer would place it: "id" ("o1", "o2", …), "number" (the next), "status"
  // ("new") and "createdAt" (now) are filled in when absent. The order as stored.
  Json addOrder(const QString& tenantId, Json order);
  // The account's orders, newest (highest number) first.
  std::vector<Json> orders(const QString& tenantId) const;
  // Orders per page of GET /v1/catalogue/orders (20 unless told).
  void setOrderPageSize(int orders) { orderPageSize_ = orders; }

  // The tester's door, closed unless opened (the program fake_cloud opens it): "POST
  // /fake/orders" places an order as a customer would, its body placeOrder's. It is not one of
  // the service's routes: its requests are neither recorded nor checked.
  void openTesterDoor() { testerDoor_ = true; }
  // An order placed on the catalogue of the account named by "tenant", else of the only account
  // whose catalogue is published and takes orders; each line's "total" is its price times its
  // quantity (thousandths) and the order's "total" the sum, when absent. The order as stored, or
  // nothing (and why) when no account takes it or the body is not an order.
  std::optional<Json> placeOrder(Json order, QString* why = nullptr);

  bool hasAccount(const QString& tenantId) const { return accounts_.count(tenantId) > 0; }
  // The account's rows in sequence order, as pull gives them.
  std::vector<Json> rows(const QString& tenantId) const;
  qint64 sequence(const QString& tenantId) const;
  std::optional<QByteArray> file(const QString& tenantId, const QString& name) const;
  // As GET /v1/devices lists them (none current).
  std::vector<Json> devices(const QString& tenantId) const;
  // The account's stored user object, password and flags.
  std::optional<Json> account(const QString& tenantId) const;
  // (notice id, event) in the order they came.
  const std::vector<std::pair<qint64, QString>>& noticeEvents() const { return noticeEvents_; }
  // The proofs handed out, newest last.
  QStringList proofs() const;

 private:
  struct Device {
    QString id;
    QString name;
    QString platform;
    QString code;
    QString token;
    bool revoked = false;
    std::optional<qint64> lastSeenAt;
  };
  struct Account {
    Json tenant = Json::object();
    Json user = Json::object();
    QString password;
    std::optional<QString> passwordHash;
    std::optional<QString> invite;
    bool phoneVerified = false;
    bool emailVerified = false;
    qint64 seq = 0;
    // Latest change of each row, by its sequence, and the sequence of each row's latest change
    // by (table, id): a row pushed again replaces its earlier change without a search.
    std::map<qint64, Json> rows;
    std::map<std::pair<QString, QString>, qint64> latest;
    std::map<QString, QByteArray> files;
    std::vector<Device> devices;
    int devicesMade = 0;
    Json catalogue = Json::object();
    std::vector<Json> orders;
    qint64 ordersMade = 0;
  };
  struct Proof {
    QString proof;
    QString channel;
    QString target;
  };
  struct Script {
    enum class Kind {
      replace,     // the reply stands in for the service, which changes nothing
      cutReply,    // the service acts; its own reply is cut after `bytes`
      cutRequest,  // the server closes the connection after `bytes` of the request
      letThrough,  // the service acts and answers whole
    };
    QString route;
    FakeCloudReply reply;
    int times = 1;
    Kind kind = Kind::replace;
    qsizetype bytes = 0;
  };
  struct Caller {
    Account* account = nullptr;
    Device* device = nullptr;
  };
  enum class Auth { none, optional, required };
  enum class Kind { call, file };

  // acts: false when a scripted reply stands in for the service (the request is only checked).
  FakeCloudReply route(const FakeCloudRequest& request, const QString& where, bool acts);
  void script(Script script);
  // The caller of a token route; a reply when it may not go on.
  std::optional<FakeCloudReply> authorize(const FakeCloudRequest& request, Auth auth, Caller& caller,
                                          const QString& where);
  void checkHeaders(const FakeCloudRequest& request, Kind kind, const QString& where);
  void problem(const QString& where, const QString& what);
  QString newSecret(const char* prefix);

  FakeCloudReply link(const Json& body, const QString& where);
  FakeCloudReply login(const Json& body);
  FakeCloudReply requestCode(const Json& body);
  FakeCloudReply verifyCode(const Json& body);
  FakeCloudReply pull(const FakeCloudRequest& request, Caller caller, const QString& where);
  FakeCloudReply push(const Json& body, Caller caller, const QString& where);
  FakeCloudReply saveCatalogue(const Json& body, Account& account);
  FakeCloudReply listOrders(const FakeCloudRequest& request, const Account& account) const;
  FakeCloudReply orderStatus(const QString& id, const Json& body, Account& account);
  Json catalogueReply(const Account& account) const;
  bool slugFree(const QString& slug, const Account* asker) const;

  Account* accountWithTarget(const QString& channel, const QString& target);
  bool proofFor(const std::optional<QString>& proof, const Account& account, bool mark);
  Device& signIn(Account& account, const Json& device);
  Json loginReply(const QString& tenantId, const Account& account, const Device& device) const;
  Json deviceJson(const Account& account, const Device& device, const Device* current) const;
  void storeRow(Account& account, Json row, const QString& deviceId);

  void load();
  void save() const;
  void writeFile(const QString& tenantId, const QString& name, const QByteArray& bytes) const;
  QString filePath(const QString& tenantId, const QString& name) const;

  QString dataDir_;
  std::vector<FakeCloudRequest> requests_;
  QStringList problems_;
  std::vector<Script> scripts_;
  int pageSize_ = 500;
  int orderPageSize_ = 20;
  bool testerDoor_ = false;
  QStringList takenSlugs_;
  QString code_ = QStringLiteral("123456");
  std::map<QString, Json> invites_;
  std::map<QString, std::vector<Json>> notices_;
  std::vector<std::pair<qint64, QString>> noticeEvents_;
  std::function<qint64()> now_;
  std::map<QString, Account> accounts_;
  std::vector<Proof> proofs_;
  // Counts the secrets made once they are predictable.
  std::optional<int> secretsMade_;
};
