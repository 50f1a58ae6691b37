#pragma once

// The size class of a window, from its width in logical pixels.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

enum class TvBreakpointClass { compact, medium, expanded };

// compact under 600, medium under 1024, else expanded.
TvBreakpointClass tvBreakpointOf(double width);

// QML: TvBreakpoint.of(window.width) === TvBreakpoint.compact
class TvBreakpoint : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int compact READ compact CONSTANT)
  Q_PROPERTY(int medium READ medium CONSTANT)
  Q_PROPERTY(int expanded READ expanded CONSTANT)

 public:
  using QObject::QObject;
  static int compact() { return int(TvBreakpointClass::compact); }
  static int medium() { return int(TvBreakpointClass::medium); }
  static int expanded() { return int(TvBreakpointClass::expanded); }
  Q_INVOKABLE int of(double width) const { return int(tvBreakpointOf(width)); }
};
