#pragma once

// What the signed-out pages share: the message a failure shows (as a catalogue key, so that the
// view shows it in the language of the moment), the keys of the field checks, and a wait on an
// injectable timer.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/validation/validators.h"
#include "features/auth/domain/auth_model.h"
#include "l10n/message_keys.h"
#include "shared/widgets/tv_timer.h"

// A page's message: a plain message of the catalogue, or the sign-in lock (the message
// errorTooManyAttempts, which names its seconds). Empty: no message.
struct PageMessage {
  l10n::MessageKey key;  // the plain message; empty for the lock
  qint64 seconds = 0;    // the lock's seconds (1 to 3600); 0 for a plain message
  static PageMessage lock(qint64 seconds) { return {{}, seconds}; }
  bool isEmpty() const { return key.isEmpty() && seconds == 0; }
  bool operator==(const PageMessage&) const = default;
};

// The message of an account failure.
PageMessage failureMessage(const AuthException& error);
// The seconds shown for a sign-in lock: whole seconds (fraction dropped), 30 when the wait is
// not known, held between 1 and 3600.
qint64 lockSeconds(const std::optional<qint64>& retryAfterMs);

// The catalogue key of a field check's answer; empty for none.
l10n::MessageKey validationKey(const std::optional<ValidationError>& error);
// Blank: required; else the phone must normalise.
l10n::MessageKey requiredPhoneKey(const QString& text);
// Blank: required; else the e-mail must look like one.
l10n::MessageKey requiredEmailKey(const QString& text);

// The e-mail as the cloud service receives it: trimmed, in lower case.
QString emailTarget(const QString& text);

// Resumes after ms on a timer of the factory (through the event loop, never inside the timer's
// own signal).
QCoro::Task<void> waitFor(TvTimerFactory timers, int ms);
