/*
 * Keeps one event filter on the window the item currently sits in and offers that window's first
 * key presses to the frame. itemChange() moves the filter, eventFilter() passes events to
 * handle(), and a press the frame accepts stops there.
 */
#include "function_keys.h"

#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickWindow>

FunctionKeys::FunctionKeys(QQuickItem* parent) : QQuickItem(parent) {}

FunctionKeys::~FunctionKeys() { watch(nullptr); }

void FunctionKeys::setFrame(DesktopFrameState* frame) {
  if (frame == frame_) return;
  frame_ = frame;
  emit frameChanged();
}

void FunctionKeys::watch(QQuickWindow* window) {
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

void FunctionKeys::itemChange(ItemChange change, const ItemChangeData& value) {
  // The window is null when the item leaves its scene, which takes the filter off the old one.
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

bool FunctionKeys::handle(QEvent* event) {
  if (event->type() != QEvent::KeyPress || !frame_ || !isEnabled()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  // No modifier is looked at: Ctrl+F4 opens the stock page too.
  return frame_->functionKey(key->key());
}

bool FunctionKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && handle(event)) return true;
  return QQuickItem::eventFilter(watched, event);
}
