#pragma once

// The notice list and its dialog, and the popup listener, over the run's notices: the list takes
// its unread marks when first shown and then marks every notice seen; the listener marks each
// newly selected popup notice seen at once and asks its view to open the dialog for it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>
#include <optional>
#include <set>

#include "core/container/service_container.h"

class NoticesController;
class UrlLauncher;
struct Notice;

// {id, title, body, date (day/month/year), image (an http(s) address or ""), link (an https
// address or ""), linkLabel, unread}
QVariantMap noticeToVariant(const Notice& notice, bool unread);

class NoticeListState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The first 10 notices in list order.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)

 public:
  using QObject::QObject;
  ~NoticeListState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QVariantList rows() const;
  bool empty() const;

  // The list is on screen: the marks are taken now, once, then everything counts as seen.
  Q_INVOKABLE void shown();
  // The dialog's link button: reports "opened" and opens the https link.
  Q_INVOKABLE void openLink(qint64 id);

 signals:
  void changed();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<NoticesController> notices_;
  std::optional<std::set<qint64>> marks_;
};

class NoticePopupState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)

 public:
  using QObject::QObject;
  ~NoticePopupState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);

 signals:
  void servicesChanged();
  // Open the dialog of this notice (a noticeToVariant map), over the ones already open.
  void popup(const QVariantMap& notice);

 private:
  void noticesChanged();

  QPointer<QObject> services_;
  std::shared_ptr<NoticesController> notices_;
  // Changes only: the popup already selected when the listener starts opens nothing.
  std::optional<qint64> selected_;
};
