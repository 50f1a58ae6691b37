#pragma once

// Turns the application's error codes and enumerations into catalogue texts.

#include <QtCore/QString>

#include <functional>
#include <optional>

#include "core/validation/validators.h"
#include "features/auth/domain/auth_model.h"
#include "l10n/app_localizations.h"

// The seconds shown for a sign-in lock: the wait in whole seconds (fraction dropped), 30 when
// none is known, held between 1 and 3600.
qint64 tooManyAttemptsSeconds(const std::optional<qint64>& retryAfterMs);

QString authExceptionMessage(const AppLocalizations& l10n, const AuthException& error);
QString validationErrorMessage(const AppLocalizations& l10n, ValidationError error);
QString businessTypeLabel(const AppLocalizations& l10n, BusinessType type);

// A field validator that answers with the catalogue's text (empty when the text is fine).
using TextValidator = std::function<std::optional<ValidationError>(const QString&)>;
std::function<QString(const QString&)> localized(const AppLocalizations& l10n, TextValidator validator);
