#pragma once

// The kitchen display's settings page: the display on or off, tickets printed too, and the
// preparation steps (added, renamed, put on the customers' board or not, removed, reordered).
// Every change is saved at once; the first change of the steps stores the steps in force (the
// three default ones in the current language when none are stored) with it.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

#include "core/container/service_container.h"
#include "features/kds/domain/kds_models.h"

class KdsSettingsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool printToo READ printToo NOTIFY changed)
  // [{id, name, board, position (from 1), last}]
  Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  Q_PROPERTY(QString kitchenLocation READ kitchenLocation CONSTANT)

 public:
  explicit KdsSettingsPageState(QObject* parent = nullptr);
  explicit KdsSettingsPageState(ServiceContainer& ref, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool enabled() const;
  bool printToo() const;
  QVariantList steps() const;
  bool canDelete() const { return visibleSteps().size() > 1; }
  QString kitchenLocation() const { return QStringLiteral("/kitchen"); }

  Q_INVOKABLE void setEnabled(bool on);
  Q_INVOKABLE void setPrintToo(bool on);
  // The name as the dialog answered it, trimmed; an empty one changes nothing.
  Q_INVOKABLE void addStep(const QString& name);
  Q_INVOKABLE void renameStep(const QString& id, const QString& name);
  Q_INVOKABLE void setBoard(const QString& id, bool board);
  Q_INVOKABLE void deleteStep(const QString& id);
  // A row dragged from position `from` dropped at `to`, as the list reports them.
  Q_INVOKABLE void moveStep(int from, int to);

  // The steps the page shows.
  std::vector<KdsStep> visibleSteps() const;

 signals:
  void changed();

 private:
  void save(KdsSettings settings);
  void saveSteps(std::vector<KdsStep> steps);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
};
