/*
 * Chooses the redirect for a location through a chain of early returns, in which the first rule
 * that applies decides; nothing is stored, so the same input gives the same answer.
 */
#include "core/router/auth_redirect.h"

bool isSignInPage(const QString& location) {
  return location == QLatin1String("/welcome") || location == QLatin1String("/login") ||
         location == QLatin1String("/signup") || location == QLatin1String("/forgot-password");
}

std::optional<QString> authRedirect(bool languageStepPending, bool signedIn, bool loading, const QString& location) {
  // Being already on the target counts as staying, so a redirect never names its own location.
  const auto to = [&](const char* target) -> std::optional<QString> {
    const QString t = QString::fromLatin1(target);
    if (location == t) return std::nullopt;
    return t;
  };
  if (loading) return to("/splash");
  if (location == QLatin1String("/display")) return std::nullopt;
  if (!signedIn) return isSignInPage(location) ? std::nullopt : to("/welcome");
  if (languageStepPending) return to("/language");
  if (isSignInPage(location) || location == QLatin1String("/splash") || location == QLatin1String("/language"))
    return QStringLiteral("/home");
  return std::nullopt;
}
