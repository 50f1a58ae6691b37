#include "features/pos/data/signed_in_value.h"

bool sameAccount(const std::optional<AuthUser>& a, const std::optional<AuthUser>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->id == b->id && a->tenantId == b->tenantId && a->storeId == b->storeId;
}
