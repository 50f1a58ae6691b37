/*
 * Declares a theme object that QML reads but cannot create, along with the control values it
 * carries. Callers obtain a theme from one of two factories, each returning sole ownership, and
 * reach palette, colours, text styles and controls through its getters. The properties are
 * CONSTANT and send no change signal, so a different look means handing QML a different AppTheme
 * rather than altering this one.
 */
#pragma once

// One complete theme: brightness, palette, colour scheme, text styles and the values that
// shape the controls. Built for a brightness and an interface language.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtGui/QColor>

#include <memory>

#include "core/theme/tv_color_scheme.h"
#include "core/theme/tv_palette.h"
#include "core/theme/tv_text_theme.h"

// The values of the standard controls that differ by brightness; sizes that do not are
// written where the controls are drawn.
class TvControls : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("control values come from TvThemeX.controls")
  Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
  Q_PROPERTY(QColor inputBorder MEMBER inputBorder CONSTANT)
  Q_PROPERTY(qreal inputBorderWidth MEMBER inputBorderWidth CONSTANT)
  Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
  Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
  Q_PROPERTY(qreal cardBorderWidth MEMBER cardBorderWidth CONSTANT)
  Q_PROPERTY(QColor outlinedButtonBorder MEMBER outlinedButtonBorder CONSTANT)
  Q_PROPERTY(QColor textButtonColor MEMBER textButtonColor CONSTANT)
  Q_PROPERTY(QColor chipBackground MEMBER chipBackground CONSTANT)
  Q_PROPERTY(QColor snackBarBackground MEMBER snackBarBackground CONSTANT)
  Q_PROPERTY(QColor tooltipBackground MEMBER tooltipBackground CONSTANT)
  Q_PROPERTY(QColor switchTrackOff MEMBER switchTrackOff CONSTANT)
  Q_PROPERTY(QColor segmentedBorder MEMBER segmentedBorder CONSTANT)
  Q_PROPERTY(QColor menuShadow MEMBER menuShadow CONSTANT)

 public:
  using QObject::QObject;
  // These are exposed as CONSTANT, so QML bindings do not notice a later write; AppTheme's
  // constructor sets them all before anyone else can hold the object.
  QColor inputFill, inputBorder, cardColor, cardBorder, outlinedButtonBorder, textButtonColor, chipBackground,
      snackBarBackground, tooltipBackground, switchTrackOff, segmentedBorder, menuShadow;
  // A width of 0 goes with the transparent border colours of the light theme.
  qreal inputBorderWidth = 0, cardBorderWidth = 0;
};

class AppTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("themes come from TvThemeX")
  Q_PROPERTY(bool dark READ dark CONSTANT)
  Q_PROPERTY(QString language READ language CONSTANT)
  Q_PROPERTY(TvPalette* tv READ tv CONSTANT)
  Q_PROPERTY(TvColorScheme* colors READ colors CONSTANT)
  Q_PROPERTY(TvTextTheme* text READ text CONSTANT)
  Q_PROPERTY(TvControls* controls READ controls CONSTANT)

 public:
  static std::unique_ptr<AppTheme> light(const QString& language);
  static std::unique_ptr<AppTheme> dark(const QString& language);

  bool dark() const { return dark_; }
  QString language() const { return language_; }
  TvPalette* tv() const { return palette_; }
  TvColorScheme* colors() const { return colors_; }
  TvTextTheme* text() const { return text_; }
  TvControls* controls() const { return controls_; }

 private:
  // Private, so that a theme is made through light() or dark() and starts out owned by a
  // unique_ptr.
  AppTheme(bool dark, const QString& language);
  static std::unique_ptr<AppTheme> build(bool dark, const QString& language);

  bool dark_;
  QString language_;
  // Declared before text_ on purpose: members are initialised in this order, and the text styles
  // take colours from both palette_ and colors_. AppTheme neither parents nor deletes these two.
  TvPalette* palette_;
  TvColorScheme* colors_;
  // This and controls_ are created with the theme as QObject parent and are deleted with it, so a
  // pointer to either must not outlive the theme.
  TvTextTheme* text_;
  TvControls* controls_;
};
