#pragma once

// The sheet that picks a component for a pack: the candidates the form allows, narrowed by
// what is typed.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <vector>

#include "core/db/tables/stock_tables.h"

// Whether the product answers the query (trimmed and in small letters, empty for all): its
// name, variant label or reference contains it, or its barcode is exactly it.
bool packPickerMatches(const Product& product, const QString& query);

class PackPickerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
  // {id, name ("Name · label" for a variant), barcode}, in the candidates' order.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit PackPickerState(std::vector<Product> candidates = {}, QObject* parent = nullptr);

  void setCandidates(std::vector<Product> candidates);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);
  QVariantList rows() const;
  std::vector<Product> shown() const;

 signals:
  void changed();

 private:
  std::vector<Product> candidates_;
  QString query_;
};
