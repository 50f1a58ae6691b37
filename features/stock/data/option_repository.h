#pragma once

// OptionRepository: the only writer of option_groups and of products.option_group_ids, which it
// keeps consistent: saving a group with its products rewrites the links of every product
// concerned, and archiving a group takes it off every product, archived ones too. Groups
// belong to the account and are shared by its stores. Every write by id is held to the given
// account.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/stock/data/option_item.h"

class Clock;

class OptionRepository {
 public:
  OptionRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The account's active groups by sort order, then name.
  std::unique_ptr<LiveQuery<std::vector<OptionGroup>>> watchGroups(QString tenantId) const;

  // Creates the group (no id) or updates it, then links it to exactly these products (active
  // ones of the account), all in one transaction; answers the group's id. Fails, writing
  // nothing, when the name is refused by the table or the account has no group of that id
  // (StockRowMissingError).
  QCoro::Task<QString> save(QString tenantId, std::optional<QString> groupId, bool multiple, QString name,
                            std::vector<OptionItem> options, QSet<QString> productIds) const;

  // Archives the group and takes it off every product of the account, archived ones too (a
  // product restored later must not bring back a group that is gone), in one transaction.
  // StockRowMissingError when the account has no group of that id.
  QCoro::Task<void> archive(QString tenantId, QString groupId) const;

  // Writes the groups one product offers, in that order (NULL for none). StockRowMissingError
  // when the account has no product of that id.
  QCoro::Task<void> setProductGroups(QString tenantId, QString productId, QStringList groupIds) const;

  // The ids of the account's active products that offer the group.
  QCoro::Task<QSet<QString>> productIdsOf(QString tenantId, QString groupId) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<OptionRepository> optionRepositoryProvider;
// watchGroups of the signed-in user's account; empty while nobody is signed in, started again
// when the signed-in user changes.
extern const Provider<SignedInList<OptionGroup>> optionGroupsProvider;
