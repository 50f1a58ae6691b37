/*
 * Wraps a set of colours, fixed at construction, in a read-only QObject for QML and C++. The
 * values arrive together in a Colors struct, are copied into c_ and leave through getters that
 * return copies. There are no setters or change signals, so a change of brightness means reading
 * from the other palette object.
 */
#pragma once

// The application colours that the colour scheme lacks, read by role by every screen.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtGui/QColor>

class TvPalette : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the palette comes from TvThemeX.tv")
  Q_PROPERTY(QColor background READ background CONSTANT)
  Q_PROPERTY(QColor line READ line CONSTANT)
  Q_PROPERTY(QColor muted READ muted CONSTANT)
  Q_PROPERTY(QColor faint READ faint CONSTANT)
  Q_PROPERTY(QColor success READ success CONSTANT)
  Q_PROPERTY(QColor successSoft READ successSoft CONSTANT)
  Q_PROPERTY(QColor warning READ warning CONSTANT)
  Q_PROPERTY(QColor warningSoft READ warningSoft CONSTANT)
  Q_PROPERTY(QColor danger READ danger CONSTANT)
  Q_PROPERTY(QColor dangerSoft READ dangerSoft CONSTANT)
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  // brandGradient: from start to end, left to right, or top-left to bottom-right when diagonal.
  Q_PROPERTY(QColor brandGradientStart READ brandGradientStart CONSTANT)
  Q_PROPERTY(QColor brandGradientEnd READ brandGradientEnd CONSTANT)
  Q_PROPERTY(bool brandGradientDiagonal READ brandGradientDiagonal CONSTANT)

 public:
  // Lets the .cpp file name the colours as it sets them, instead of passing a long row of
  // arguments of one type.
  struct Colors {
    // A colour left out of the initialiser stays an invalid QColor, with no error.
    QColor background, line, muted, faint, success, successSoft, warning, warningSoft, danger, dangerSoft, accent;
    QColor brandGradientStart, brandGradientEnd;
    bool brandGradientDiagonal = false;
  };

  // The two palettes live for the whole run.
  static TvPalette* light();
  // The caller gets a shared object and must not delete it.
  static TvPalette* dark();

  QColor background() const { return c_.background; }
  QColor line() const { return c_.line; }
  QColor muted() const { return c_.muted; }
  QColor faint() const { return c_.faint; }
  QColor success() const { return c_.success; }
  QColor successSoft() const { return c_.successSoft; }
  QColor warning() const { return c_.warning; }
  QColor warningSoft() const { return c_.warningSoft; }
  QColor danger() const { return c_.danger; }
  QColor dangerSoft() const { return c_.dangerSoft; }
  QColor accent() const { return c_.accent; }
  QColor brandGradientStart() const { return c_.brandGradientStart; }
  QColor brandGradientEnd() const { return c_.brandGradientEnd; }
  bool brandGradientDiagonal() const { return c_.brandGradientDiagonal; }

 private:
  // Private, so that palettes come from light() and dark() alone.
  explicit TvPalette(const Colors& colors) : c_(colors) {}
  Colors c_;
};
