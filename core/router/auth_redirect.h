#pragma once

#include <QtCore/QString>

#include <optional>

// "/welcome", "/login", "/signup", "/forgot-password".
bool isSignInPage(const QString& location);

// Where the sign-in state sends a location, or nothing to stay; location is the matched
// path without its query. The rules apply in this order: while the first restore of the
// sign-in state is loading everything waits on "/splash"; the customer display needs no
// sign-in; signed out, only the sign-in pages stay; signed in with the language step
// pending, "/language"; signed in, the sign-in pages, "/splash" and "/language" lead home.
std::optional<QString> authRedirect(bool languageStepPending, bool signedIn, bool loading, const QString& location);
