#pragma once

// What the signed-out pages share: the message a failure shows (as a catalogue key, so that the
// view shows it in the language of the moment), the keys of the field checks, and a wait on an
// injectable timer.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/validation/validators.h"
#include "features/auth/domain/auth_model.h"
#include "shared/widgets/tv_timer.h"

// A catalogue key and, for "errorTooManyAttempts", its number of seconds. An empty key is no
// message.
struct PageMessage {
  QString key;
  qint64 seconds = 0;
  bool operator==(const PageMessage&) const = default;
};

// The message of an account failure.
PageMessage failureMessage(const AuthException& error);
// The seconds shown for a sign-in lock: whole seconds (fraction dropped), 30 when the wait is
// not known, held between 1 and 3600.
qint64 lockSeconds(const std::optional<qint64>& retryAfterMs);

// The catalogue key of a field check's answer; empty for none.
QString validationKey(const std::optional<ValidationError>& error);
// Blank: required; else the phone must normalise.
QString requiredPhoneKey(const QString& text);
// Blank: required; else the e-mail must look like one.
QString requiredEmailKey(const QString& text);

// The e-mail as the cloud service receives it: trimmed, in lower case.
QString emailTarget(const QString& text);

// Resumes after ms on a timer of the factory (through the event loop, never inside the timer's
// own signal).
QCoro::Task<void> waitFor(TvTimerFactory timers, int ms);
