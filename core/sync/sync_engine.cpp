/*
 * Gives the service container its sync engine: a photo folder that is empty unless overridden, and
 * one CloudSyncEngine built over the container's database, service client, photo folder and clock.
 */
#include "core/sync/sync_engine.h"

#include "core/db/app_database.h"
#include "core/sync/cloud_sync_engine.h"
#include "core/time/clock.h"

const Provider<QString> syncPhotoFolderProvider{"syncPhotoFolderProvider",
                                                [](ServiceContainer&) { return std::make_shared<QString>(); }};

const Provider<SyncEngine> syncEngineProvider{
    "syncEngineProvider", [](ServiceContainer& c) -> std::shared_ptr<SyncEngine> {
      return std::make_shared<CloudSyncEngine>(c.read(appDatabaseProvider), c.read(syncApiProvider),
                                               c.get(syncPhotoFolderProvider), c.read(clockProvider));
    }};
