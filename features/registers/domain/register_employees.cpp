/*
 * Keeps employee ids in a list without duplicates, so they stay in insertion order.
 */
#include "features/registers/domain/register_employees.h"

EmployeeIdSet::EmployeeIdSet(std::initializer_list<QString> ids) {
  for (const QString& id : ids) insert(id);
}

bool EmployeeIdSet::insert(const QString& id) {
  if (members_.contains(id)) return false;
  members_.append(id);
  return true;
}

bool EmployeeIdSet::remove(const QString& id) { return members_.removeOne(id); }

bool EmployeeIdSet::operator==(const EmployeeIdSet& other) const {
  // Ids are unique on both sides, so equal sizes and a one-way check suffice.
  if (size() != other.size()) return false;
  for (const QString& id : members_) {
    if (!other.contains(id)) return false;
  }
  return true;
}
