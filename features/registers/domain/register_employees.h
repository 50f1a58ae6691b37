#pragma once

// Who may sell on a register: a set of employee ids. The stored text and its reading belong
// to RegisterRepository (encodeEmployees, decodeEmployees, allows).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>

// A set of employee ids that keeps the order in which they were added (a stored list reads
// back in the order it was written).
class EmployeeIdSet {
 public:
  EmployeeIdSet() = default;
  EmployeeIdSet(std::initializer_list<QString> ids);

  // False when it was already there (its place does not move).
  bool insert(const QString& id);
  // False when it was not there.
  bool remove(const QString& id);
  bool contains(const QString& id) const { return members_.contains(id); }
  int size() const { return int(members_.size()); }
  bool empty() const { return members_.isEmpty(); }
  // In the order they were added.
  const QStringList& members() const { return members_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // The same ids, whatever their order.
  bool operator==(const EmployeeIdSet& other) const;

 private:
  QStringList members_;
};
