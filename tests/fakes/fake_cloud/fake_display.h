#pragma once

// The customer-display side of the fake cloud service ("/v1/display/…"): tills push states with
// their cloud token, screens say hello, are paired by a code, long-poll the latest state of their
// account and read its configuration and media. A poll with nothing newer than its "since" is held
// until a push arrives or holdMs pass. Every request is recorded and checked (its authorization
// form, the JSON content type, the body keys); what was wrong is listed in problems().

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tests/fakes/fake_cloud/fake_cloud.h"

class FakeDisplay : public QObject {
 public:
  using Answer = std::function<void(FakeCloudReply)>;

  // Answers now or later (a held poll), exactly once.
  void handle(FakeCloudRequest request, Answer answer);
  static bool isDisplayPath(const QByteArray& path) { return path.startsWith("/v1/display/"); }

  // --- The service's world
  // A till's cloud token and the account it belongs to.
  void addTill(QString token, QString account);
  // The name the screens list gives as "till" for the screens this till paired (none unless told).
  void setTillName(const QString& token, QString name) { tillNames_[token] = std::move(name); }
  // The code the next hello hands out ("111111", "111112", … unless told).
  void setNextCode(QString code) { nextCode_ = std::move(code); }
  // Screens an account may pair before "too_many" (4 unless told).
  void setMaxScreens(int n) { maxScreens_ = n; }
  // Uploads above this many bytes answer 413.
  void setMaxUpload(qsizetype bytes) { maxUpload_ = bytes; }
  // How long a poll with nothing new is held (25 s unless told).
  void setHoldMs(int ms) { holdMs_ = ms; }
  void setConfig(const QString& account, Json config) { configs_[account] = std::move(config); }
  void addMedia(QString account, QString name, QByteArray bytes) { media_[account + '/' + name] = std::move(bytes); }
  // The next `times` requests of the route ("POST /v1/display/push") get this reply.
  void reply(QString route, FakeCloudReply reply, int times = 1);

  // Told of each state pushed, on the fake's thread.
  std::function<void(const Json&)> onPush;

  // --- Looking
  // The states pushed for the account, in order of arrival.
  const std::vector<Json>& pushed(const QString& account) { return pushed_[account]; }
  std::optional<QByteArray> uploaded(const QString& account, const QString& name) const;
  std::optional<Json> savedConfig(const QString& account) const;
  int screenCount(const QString& account) const;
  // The pairing code a display token was given and whether it is paired.
  bool isPaired(const QString& displayToken) const;
  const std::vector<FakeCloudRequest>& requests() const { return requests_; }
  std::vector<FakeCloudRequest> requestsTo(const QString& route) const;
  const QStringList& problems() const { return problems_; }
  int heldPolls() const { return int(held_.size()); }

 private:
  struct Screen {
    QString id;
    QString token;
    QString code;
    std::optional<QString> account;
    QString name;
    QString pairedBy;  // the till token
  };
  struct Held {
    QString account;
    QString token;
    Answer answer;
    int timerId;
  };

  FakeCloudReply route(const FakeCloudRequest& request, const QString& where, Answer& answer, bool& held);
  Screen* screenOfAuthorization(const FakeCloudRequest& request);
  std::optional<QString> tillAccount(const FakeCloudRequest& request, const QString& where);
  Json stateReply(const Screen& screen) const;
  void problem(const QString& where, const QString& what) { problems_.append(where + QStringLiteral(": ") + what); }
  void timerEvent(QTimerEvent* event) override;
  void answerHeld(const QString& account);

  QHash<QString, QString> tills_;
  QHash<QString, QString> tillNames_;
  std::vector<Screen> screens_;
  std::map<QString, Json> states_;
  std::map<QString, qint64> versions_;
  std::map<QString, std::vector<Json>> pushed_;
  std::map<QString, Json> configs_;
  std::map<QString, QByteArray> media_;
  std::vector<Held> held_;
  std::vector<std::pair<QString, std::pair<FakeCloudReply, int>>> scripts_;
  std::vector<FakeCloudRequest> requests_;
  QStringList problems_;
  QString nextCode_;
  int codes_ = 111111;
  int tokens_ = 0;
  int maxScreens_ = 4;
  qsizetype maxUpload_ = 40 * 1024 * 1024;
  int holdMs_ = 25000;
};
