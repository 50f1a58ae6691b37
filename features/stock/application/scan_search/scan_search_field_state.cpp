/*
 * Holds a search field's text and reports typing through changed after a pause, while submitted or
 * scanned codes go out at once through code. Off the screen, edits, submits and scans are dropped,
 * and leaving it stops the waiting timer.
 */
#include "features/stock/application/scan_search/scan_search_field_state.h"

#include "core/text/text.h"

ScanSearchFieldState::ScanSearchFieldState(QObject* parent) : ScanSearchFieldState(qtTvTimers(), parent) {}

ScanSearchFieldState::ScanSearchFieldState(TvTimerFactory timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

ScanSearchFieldState::~ScanSearchFieldState() = default;

void ScanSearchFieldState::setClearOnSubmit(bool clear) {
  if (clear == clearOnSubmit_) return;
  clearOnSubmit_ = clear;
  emit clearOnSubmitChanged();
}

void ScanSearchFieldState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  if (!onScreen_ && pending_) pending_->stop();
  emit onScreenChanged();
}

void ScanSearchFieldState::start(const QString& initialText) {
  if (started_) return;
  started_ = true;
  setText(initialText);
}

void ScanSearchFieldState::edit(const QString& text) {
  // Set even off the screen, so that a later start cannot replace what the user did.
  started_ = true;
  if (!onScreen_) return;
  if (text == text_) return;
  setText(text);
  if (!pending_) pending_ = timers_();
  pending_->stop();
  // Each edit restarts the pause: "a" then "ab" typed quickly reports "ab" alone.
  pending_->start(kPauseMs, [this, text] {
    if (onScreen_) emit changed(text);
  });
}

void ScanSearchFieldState::submit() {
  if (!onScreen_) return;
  const QString trimmed = trimWhiteSpace(text_);
  if (trimmed.isEmpty()) return;
  emit code(trimmed);
  // A listener of code may have taken the field off the screen, so onScreen_ is read again.
  if (clearOnSubmit_ && onScreen_) setText(QString());
}

void ScanSearchFieldState::clear() {
  started_ = true;
  if (!onScreen_) return;
  if (pending_) pending_->stop();
  setText(QString());
  emit changed(QString());
}

void ScanSearchFieldState::scanned(const QString& code) {
  if (!onScreen_ || code.isEmpty()) return;
  emit this->code(code);
}

void ScanSearchFieldState::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}
