#pragma once

// The client of the cloud service's customer-display interface ("/v1/display/"). The till side
// calls with the device's cloud token ("Bearer …"), the screen side with a display token of its
// own ("Display …"). Each call is one request under a total deadline on the same plumbing and
// base address as the sync client; a failure is a CloudException ("network" with status 0, the
// reply's "error" or "http_" + status) that carries no reply body. Nothing is retried.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/sync/cloud_http.h"

// The display's idle screen as the service keeps it.
struct DisplayConfig {
  QString mode = QStringLiteral("logo");
  QString message{};
  QStringList images{};
  std::optional<QString> video{};
  std::optional<QString> logo{};
  std::optional<QString> shopName{};  // read from replies only
  qint64 updatedAt = 0;               // read from replies only

  // {"mode", "message", "images", "video", "logo"}, all five, in this order.
  Json toJson() const;
  // Defaults for what is absent or of another type; images keep their texts only.
  static DisplayConfig fromJson(const Json& reply);
  bool operator==(const DisplayConfig&) const = default;
};

// One screen paired with the account.
struct DisplayScreen {
  QString id;
  std::optional<QDateTime> lastSeenAt;
  bool mine = false;
  QString name;
  std::optional<QString> till;
};

struct DisplayHello {
  std::optional<QString> code;  // the pairing code to show
  bool paired = false;
  std::optional<QString> token;  // the display token to keep
};

struct DisplayPoll {
  bool paired = false;
  Json state = Json::object();
  qint64 version = 0;
};

class DisplayApi {
 public:
  // base: an https origin; anything else is refused with a TracedError.
  explicit DisplayApi(QString base);
  virtual ~DisplayApi();

  // --- Till side (the cloud token)
  QCoro::Task<void> push(QString token, Json state);
  QCoro::Task<void> pair(QString token, QString code, QString name);
  QCoro::Task<std::vector<DisplayScreen>> screens(QString token);
  QCoro::Task<void> remove(QString token, QString id);
  QCoro::Task<DisplayConfig> readConfig(QString token);
  QCoro::Task<void> saveConfig(QString token, DisplayConfig config);
  // The raw bytes; 413 is "too_large".
  QCoro::Task<void> upload(QString token, QString name, QByteArray bytes);

  // --- Screen side (the display token)
  QCoro::Task<DisplayHello> hello(std::optional<QString> token);
  // since: the version to continue from, -1 for none.
  QCoro::Task<DisplayPoll> poll(QString token, qint64 since);
  QCoro::Task<DisplayConfig> config(QString token);

  // A media file of the configuration, fetched by the screen with mediaHeaders.
  QUrl mediaUrl(const QString& name) const;
  static QList<QPair<QByteArray, QByteArray>> mediaHeaders(const QString& token);
  // The bytes of a media file, fetched at mediaUrl with mediaHeaders; a status of 400 or more is
  // "http_" + status. Under the upload's deadline: a video may be 40 MiB.
  QCoro::Task<QByteArray> media(QString token, QString name);

 protected:
  struct Deadlines {
    std::chrono::milliseconds call{20000};
    std::chrono::milliseconds push{8000};
    std::chrono::milliseconds poll{40000};
    std::chrono::milliseconds upload{180000};
  };
  struct LoopbackAllowed {};
  // Also takes http://127.0.0.1:<port>, and other deadlines: for the fake service of the tests.
  DisplayApi(QString base, Deadlines deadlines, LoopbackAllowed);

 private:
  using Verb = CloudHttp::Verb;
  QCoro::Task<Json> call(Verb verb, QByteArray path, std::optional<Json> body, std::optional<QByteArray> authorization,
                         std::chrono::milliseconds deadline);

  Deadlines deadlines_;
  std::unique_ptr<CloudHttp> http_;
};

extern const Provider<DisplayApi> displayApiProvider;
