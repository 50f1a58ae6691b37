#pragma once

// The theme that every view reads: TvThemeX.tv (palette), .colors (scheme), .text (styles).
// The root view sets the theme mode and the interface language; the mode "system" follows
// the desktop's colour scheme.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <memory>

#include "core/theme/app_theme.h"
#include "core/theme/system_color_scheme.h"

class QQmlEngine;
class QJSEngine;

class TvThemeX : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "system", "light" or "dark"; anything else counts as "system".
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
  Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
  Q_PROPERTY(AppTheme* theme READ theme NOTIFY themeChanged)
  Q_PROPERTY(TvPalette* tv READ tv NOTIFY themeChanged)
  Q_PROPERTY(TvColorScheme* colors READ colors NOTIFY themeChanged)
  Q_PROPERTY(TvTextTheme* text READ text NOTIFY themeChanged)
  Q_PROPERTY(TvControls* controls READ controls NOTIFY themeChanged)

 public:
  // The source decides the mode "system"; the object takes it over.
  explicit TvThemeX(SystemColorSchemeSource* source, QObject* parent = nullptr);
  ~TvThemeX() override;
  static TvThemeX* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  QString mode() const { return mode_; }
  void setMode(const QString& mode);
  QString language() const { return language_; }
  void setLanguage(const QString& language);

  bool dark() const;
  AppTheme* theme() const { return dark() ? dark_.get() : light_.get(); }
  TvPalette* tv() const { return theme()->tv(); }
  TvColorScheme* colors() const { return theme()->colors(); }
  TvTextTheme* text() const { return theme()->text(); }
  TvControls* controls() const { return theme()->controls(); }

 signals:
  void modeChanged();
  void languageChanged();
  void themeChanged();

 private:
  void rebuild();

  SystemColorSchemeSource* source_;
  QString mode_ = QStringLiteral("system");
  QString language_ = QStringLiteral("fr");
  std::unique_ptr<AppTheme> light_;
  std::unique_ptr<AppTheme> dark_;
  bool lastDark_ = false;
};

// Registers the bundled faces (Inter, IBM Plex Sans Arabic, the icon font) once per process,
// once the GUI application exists. Returns once they are registered, also when another
// thread is registering them.
void loadTvFonts();
// The same on a worker, started now: the system's font configuration is read and the faces
// are parsed while this thread goes on (start-up), and loadTvFonts waits for it.
QFuture<void> startLoadingTvFonts();
// Makes the body style of the language's text theme the application's default font, the one
// of every text and control that names no style of its own.
void applyTvDefaultFont(const QString& language);
