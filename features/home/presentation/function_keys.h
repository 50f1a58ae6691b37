#pragma once

// The desktop frame's function keys: a filter on the window, which sees every key before the
// focused control, so F2…F9 also work while a text field has the focus. Key presses only: a held
// key's repeats and the releases go on as usual, and so does any other key.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

#include "features/home/application/desktop_frame_state.h"

class FunctionKeys : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(DesktopFrameState* frame READ frame WRITE setFrame NOTIFY frameChanged)

 public:
  explicit FunctionKeys(QQuickItem* parent = nullptr);
  ~FunctionKeys() override;

  DesktopFrameState* frame() const { return frame_; }
  void setFrame(DesktopFrameState* frame);

  // The handler's decision for one event on the window (true: taken, no control receives it).
  bool handle(QEvent* event);

 signals:
  void frameChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void watch(QQuickWindow* window);

  QPointer<DesktopFrameState> frame_;
  QPointer<QQuickWindow> window_;
};
