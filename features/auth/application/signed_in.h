#pragma once

// Live reads of the signed-in account (core/db/signed_in_query.h), as every feature watches
// them: a list of rows, or one value (a total, a debt) with the empty value of its own.

#include <vector>

#include "core/db/signed_in_query.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/domain/auth_model.h"

template <class T>
using SignedInValue = SignedInQuery<T, AuthController>;
template <class T>
using SignedInList = SignedInQuery<std::vector<T>, AuthController>;
