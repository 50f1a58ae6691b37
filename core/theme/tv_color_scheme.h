/*
 * Holds one colour per role in plain fields that QML reads as constant properties. MEMBER ties a
 * property straight to its field, so there are no getters to keep in step. CONSTANT means that no
 * change signal exists: bindings do not notice a field that changes later, and a switch of
 * brightness has to give QML the other object. C++ code gets the two shared objects from light()
 * and dark(), which call build() on first use.
 */
#pragma once

// The colour roles of one brightness: derived from the brand seed, with our own values on top.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtGui/QColor>

// QML knows the type, so it can read properties of it, but cannot instantiate it.
class TvColorScheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the colour scheme comes from TvThemeX.colors")
  Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
  Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
  Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
  Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
  Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
  Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
  Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
  Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
  Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
  Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
  Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
  Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
  Q_PROPERTY(QColor error MEMBER error CONSTANT)
  Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
  Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
  Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
  Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
  Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
  Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
  Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim CONSTANT)
  Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright CONSTANT)
  Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
  Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
  Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
  Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
  Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
  Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
  Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
  Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
  Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface CONSTANT)
  Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
  Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
  Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
  Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint CONSTANT)

 public:
  // The two schemes live for the whole run.
  static TvColorScheme* light();
  // Like light(), gives a shared object that the caller must not delete; a write through the
  // pointer would show in all its users.
  static TvColorScheme* dark();

  // A new role needs a field here, a Q_PROPERTY above and a value for both brightnesses in the
  // .cpp file.
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary, secondaryContainer,
      onSecondaryContainer, tertiary, onTertiary, tertiaryContainer, onTertiaryContainer, error, onError,
      errorContainer, onErrorContainer, surface, onSurface, onSurfaceVariant, surfaceDim, surfaceBright,
      surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest,
      outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary, shadow, scrim, surfaceTint;

 private:
  // Leaves the colours invalid, so it is private: build() is the way to a filled scheme.
  TvColorScheme() = default;
  // Returns a new object at each call; light() and dark() keep the result in a static so that it
  // runs once per brightness.
  static TvColorScheme* build(bool dark);
};
