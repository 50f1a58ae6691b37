#pragma once

// The one search box of the product screens and the till. Typing tells the caller the text
// 220 ms after the last change; Enter hands the trimmed text over as a code (nothing when
// blank) and empties the field when asked to; the clear button empties it and tells the empty
// text at once; a code read by the camera is handed over while the field is still shown.
//
// A submit that empties the field leaves a pending change notice alone: a keyboard scanner
// types the whole code and Enter within the pause, and the caller may still be told the code
// as text. The clear button, by contrast, drops the pending notice, so the text that was just
// cleared never comes back.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

#include "shared/widgets/tv_timer.h"

class ScanSearchFieldState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool clearOnSubmit READ clearOnSubmit WRITE setClearOnSubmit NOTIFY clearOnSubmitChanged)
  // False once the field has left the screen: nothing more is told.
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

 public:
  static constexpr int kPauseMs = 220;

  explicit ScanSearchFieldState(QObject* parent = nullptr);
  explicit ScanSearchFieldState(TvTimerFactory timers, QObject* parent = nullptr);
  ~ScanSearchFieldState() override;

  const QString& text() const { return text_; }
  bool clearOnSubmit() const { return clearOnSubmit_; }
  void setClearOnSubmit(bool clear);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  // The text the field starts with; only before the first change.
  Q_INVOKABLE void start(const QString& initialText);
  // The user changed the text.
  Q_INVOKABLE void edit(const QString& text);
  // Enter.
  Q_INVOKABLE void submit();
  // The clear button.
  Q_INVOKABLE void clear();
  // A code read by the camera; nothing while off screen or for an empty answer.
  Q_INVOKABLE void scanned(const QString& code);

 signals:
  void textChanged();
  void clearOnSubmitChanged();
  void onScreenChanged();
  // The caller's onChanged and onCode.
  void changed(const QString& text);
  void code(const QString& code);

 private:
  void setText(const QString& text);

  TvTimerFactory timers_;
  std::unique_ptr<TvTimer> pending_;
  QString text_;
  bool started_ = false;
  bool clearOnSubmit_ = false;
  bool onScreen_ = true;
};
