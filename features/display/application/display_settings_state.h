#pragma once

// The till-side page of the customer display: pairs screens by the code they show, lists and
// removes them, and edits what they show between sales (the logo, a photo slide show or a video,
// and the welcome message). Media are uploaded at once; the configuration goes to the service
// only on save. Opening the page switches this till's pushes on when one of the screens follows
// it, off otherwise; pairing switches them on.
//
// Pairing and removing a screen first ask for the "settings" permission (a manager's PIN may lend
// it): only then does the page open its dialog, and the dialog's answer is taken once. A picked
// file is checked against 40 MiB before any of it is read.
//
// Notices are message keys (notice(key, tone)); every step after a wait stops quietly when the
// page has gone.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/sync/display_api.h"
#include "core/sync/sync_api.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"

class DisplaySettingsState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool linked READ linked NOTIFY changed)
  // [{id, name, mine, till}]: till is "—" when the service names none.
  Q_PROPERTY(QVariantList screens READ screensList NOTIFY changed)
  Q_PROPERTY(QString mode READ mode NOTIFY changed)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(QStringList images READ images NOTIFY changed)
  Q_PROPERTY(QString video READ video NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool canAddPhotos READ canAddPhotos NOTIFY changed)
  // Bumped when a preview arrives.
  Q_PROPERTY(int thumbnailsRevision READ thumbnailsRevision NOTIFY thumbnailsChanged)

 public:
  static constexpr int kMaxPhotos = 8;
  static constexpr qint64 kMaxMediaBytes = 41'943'040;  // 40 MiB
  static constexpr int kMaxMessage = 120;

  struct Services {
    std::shared_ptr<DisplayApi> api;
    // The device's cloud link (none: not linked).
    std::function<QCoro::Task<std::optional<CloudSession>>()> session;
    // The till's display link (DisplayLink::setActive).
    std::function<void(bool)> setActive;
    // The ticket logo's file name (empty: none).
    std::function<QCoro::Task<QString>()> ticketLogo;
    // The platform's picker: the chosen paths, in order (empty: cancelled).
    std::function<QCoro::Task<QStringList>(QStringList extensions, bool several)> pickPaths;
    // A photo preview through the sync file interface (none: not there).
    std::function<QCoro::Task<std::optional<QByteArray>>(QString token, QString name)> fetchFile;
    // Whether the "settings" permission is there for one action (a PIN may be asked).
    std::function<QCoro::Task<bool>()> allowSettings;
    std::shared_ptr<const Clock> clock;
  };

  explicit DisplaySettingsState(Services services, QObject* parent = nullptr);
  ~DisplaySettingsState() override;

  bool loading() const { return loading_; }
  bool linked() const { return token_.has_value(); }
  const std::vector<DisplayScreen>& screens() const { return screens_; }
  QVariantList screensList() const;
  QString mode() const { return config_.mode; }
  QString message() const { return message_; }
  void setMessage(const QString& message);
  QStringList images() const { return config_.images; }
  QString video() const { return config_.video.value_or(QString()); }
  bool busy() const { return busy_; }
  bool canAddPhotos() const { return !busy_ && config_.images.size() < kMaxPhotos; }
  int thumbnailsRevision() const { return thumbsRevision_; }
  const DisplayConfig& config() const { return config_; }

  // Reads the link, the screens and the configuration (also after a pairing or a removal).
  QCoro::Task<void> load();
  Q_INVOKABLE void reload();

  // Asks for the permission, then for the pair dialog (pairDialogWanted).
  Q_INVOKABLE void askPair();
  // The pair dialog's yes: code and name as typed (trimmed here).
  QCoro::Task<void> pair(QString code, QString name);
  Q_INVOKABLE void confirmPair(const QString& code, const QString& name);
  Q_INVOKABLE void cancelDialog();
  // Asks for the permission, then for the removal's confirmation (removeDialogWanted).
  Q_INVOKABLE void askRemove(const QString& id);
  QCoro::Task<void> remove(QString id);
  Q_INVOKABLE void confirmRemove(const QString& id);

  Q_INVOKABLE void setMode(const QString& mode);
  Q_INVOKABLE void removeImage(const QString& name);
  QCoro::Task<void> addPhotos();
  Q_INVOKABLE void startAddPhotos();
  QCoro::Task<void> pickVideo();
  Q_INVOKABLE void startPickVideo();
  QCoro::Task<void> save();
  Q_INVOKABLE void startSave();

  // The preview bytes of a photo (empty until they arrive).
  Q_INVOKABLE QByteArray thumbnail(const QString& name) const { return thumbs_.value(name); }

  // The configuration to keep or send, built from the page.
  DisplayConfig copy(std::optional<QStringList> images = std::nullopt, std::optional<QString> mode = std::nullopt,
                     std::optional<QString> video = std::nullopt) const;

 signals:
  void changed();
  void thumbnailsChanged();
  // A message key, and "done" or "problem".
  void notice(const QString& key, const QString& tone);
  void pairDialogWanted();
  void removeDialogWanted(const QString& id, const QString& name);

 private:
  QCoro::Task<void> askPairTask();
  QCoro::Task<void> askRemoveTask(QString id);
  QCoro::Task<void> thumb(QString name);
  QString uploadFailureKey(const CloudException& e) const;

  Services services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<QString> token_;
  bool loading_ = true;
  std::vector<DisplayScreen> screens_;
  DisplayConfig config_;
  QString message_;
  QString logo_;
  QHash<QString, QByteArray> thumbs_;
  int thumbsRevision_ = 0;
  bool busy_ = false;
  // The permission was given for one pairing / the removal of this screen.
  bool pairAllowed_ = false;
  std::optional<QString> removeAllowed_;
};
