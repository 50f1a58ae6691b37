#pragma once

// The till's side of parked tickets: the label proposed when the cart is put on hold, parking
// it, the list of waiting tickets with their totals, resuming one (the cart on hand is parked
// first, so it is never lost) and deleting one.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include "core/container/service_container.h"

struct ParkedTicket;

// "10:05  ·  2 produits  ·  the note": the time of parking, the number of lines and the note.
QString parkedSubtitle(const ParkedTicket& ticket, const QString& language);
// What the ticket would charge if resumed as it is.
qint64 parkedTotal(const ParkedTicket& ticket);

class ParkedSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  // The app bar's button shows while parking is on or tickets still wait.
  Q_PROPERTY(bool buttonShown READ buttonShown NOTIFY changed)
  Q_PROPERTY(bool canPark READ canPark NOTIFY changed)
  // {id, label, subtitle, total}
  Q_PROPERTY(QVariantList tickets READ tickets NOTIFY changed)

 public:
  explicit ParkedSheetState(QObject* parent = nullptr);
  explicit ParkedSheetState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  bool enabled() const;
  int count() const;
  bool buttonShown() const { return enabled() || count() > 0; }
  bool canPark() const;
  QVariantList tickets() const;

  // The label the naming dialog proposes.
  Q_INVOKABLE QString proposedLabel() const;
  // The dialog confirmed with this text (blank: the default name).
  Q_INVOKABLE void park(const QString& text);
  Q_INVOKABLE void resume(const QString& id);
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE QString deleteTitle(const QString& id) const;

  QCoro::Task<void> parkCart(QString text);
  QCoro::Task<void> resumeTicket(QString id);

 signals:
  void changed();
  void notice(const QVariantMap& notice);
  void closeNotice();
  // The sheet closes after a resume.
  void closed();

 private:
  QString defaultLabel() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool onScreen_ = true;
};
