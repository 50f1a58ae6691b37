/*
 * Supplies the null default that stands until an override replaces it.
 */
#include "features/auth/data/account_photos.h"

const Provider<AccountPhotos> accountPhotosProvider{
    "accountPhotosProvider", [](ServiceContainer&) -> std::shared_ptr<AccountPhotos> { return nullptr; }};
