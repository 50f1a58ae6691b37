#pragma once

// The press rule of the primary button: without an action it is disabled and greyed; while
// loading it keeps its enabled look but a press does nothing.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

class TvPressGate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY changed)
  Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
  // Drawn enabled (not greyed).
  Q_PROPERTY(bool enabledLook READ enabledLook NOTIFY changed)
  Q_PROPERTY(bool acceptsPress READ acceptsPress NOTIFY changed)

 public:
  using QObject::QObject;
  bool hasAction() const { return hasAction_; }
  void setHasAction(bool v);
  bool loading() const { return loading_; }
  void setLoading(bool v);
  bool enabledLook() const { return hasAction_; }
  bool acceptsPress() const { return hasAction_ && !loading_; }

  // Emits triggered when the press counts; true then.
  Q_INVOKABLE bool press();

 signals:
  void changed();
  void triggered();

 private:
  bool hasAction_ = false;
  bool loading_ = false;
};
