#pragma once

// The kitchen display's page: the open tickets of the store in one column per preparation
// step, filtered by this device's categories, with their ages, the bell for new tickets, and
// the moves to the next or the previous step (the kitchen permission first). It asks for a
// sync pass every 4 seconds, repaints the ages every 30 and its clock every 10.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "shared/widgets/tv_timer.h"

class AppLocalizations;

// The page's timers (tests give fake ones).
extern const Provider<TvTimerFactory> kdsTimersProvider;

class KdsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // The kitchen display is in use; off, the page shows the off message under its header.
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool soundOn READ soundOn NOTIFY changed)
  Q_PROPERTY(bool filtered READ filtered NOTIFY changed)
  Q_PROPERTY(bool syncTrouble READ syncTrouble NOTIFY changed)
  Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
  Q_PROPERTY(int columnCount READ columnCount NOTIFY changed)
  // [{index, name, last, count, tickets: [{id, title, ageText, ageTone ("calm", "warning",
  // "danger"), sentBy, note, items: [{qty, name, note, cancelled}]}]}]
  Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
  Q_PROPERTY(QString homeLocation READ homeLocation CONSTANT)

 public:
  explicit KdsPageState(QObject* parent = nullptr);
  explicit KdsPageState(ServiceContainer& ref, QObject* parent = nullptr);
  ~KdsPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  bool enabled() const;
  QString countText() const;
  bool soundOn() const;
  bool filtered() const;
  bool syncTrouble() const;
  QString clockText() const;
  int columnCount() const { return int(columnCount_); }
  const QVariantList& columns() const { return columns_; }
  QString homeLocation() const;
  int visibleCount() const { return visibleCount_; }

  Q_INVOKABLE qreal columnWidth(qreal available) const;
  // The ticket shown in that column to the next column (finished from the last one) or back
  // to the previous one.
  Q_INVOKABLE void next(const QString& id, int column);
  Q_INVOKABLE void back(const QString& id, int column);
  Q_INVOKABLE void toggleSound();
  // The category sheet: [{id, name, checked}] in the categories' order.
  Q_INVOKABLE QVariantList categoryChoices() const;
  // The sheet's answer: the categories shown (none: all).
  Q_INVOKABLE void saveFilter(const QStringList& ids);
  // The view's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

  // Moves a ticket to that step of the flow, asking for the kitchen permission first.
  QCoro::Task<void> move(QString id, qint64 target);

 signals:
  void changed();
  void clockChanged();
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);

 private:
  void rebuild();
  void ticketsChanged();
  void tickSync();
  void tickRepaint();
  void tickClock();
  std::unique_ptr<AppLocalizations> l10n() const;
  QCoro::Task<bool> allowed();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<void> keep_;
  bool onScreen_ = true;
  qint64 columnCount_ = 3;
  int visibleCount_ = 0;
  QVariantList columns_;
  // The ids of the tickets at the last change; none until the first list arrived.
  std::optional<QSet<QString>> known_;
  std::unique_ptr<TvTimer> syncTimer_;
  std::unique_ptr<TvTimer> repaintTimer_;
  std::unique_ptr<TvTimer> clockTimer_;
  std::shared_ptr<struct KdsPermissionWait> waiting_;
};
