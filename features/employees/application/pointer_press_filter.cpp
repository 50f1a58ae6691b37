/*
 * Emits pressed for mouse, touch and pen presses, then leaves the event to the base class filter,
 * which does not consume it.
 */
#include "features/employees/application/pointer_press_filter.h"

#include <QtCore/QEvent>

bool PointerPressFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click.
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      emit pressed();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
