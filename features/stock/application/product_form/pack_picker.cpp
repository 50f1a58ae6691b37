/*
 * Narrows a list of candidate products by a typed query and maps the matches to rows for QML.
 * Nothing is cached: rows() calls shown(), which filters the candidates again, so the setters just
 * store their value and emit changed() to have the rows read anew.
 */
#include "features/stock/application/product_form/pack_picker.h"

#include <QtCore/QVariantMap>

#include "core/text/text.h"
#include "features/stock/application/product_form/product_form_model.h"

bool packPickerMatches(const Product& product, const QString& query) {
  const QString q = trimWhiteSpace(query).toLower();
  if (q.isEmpty()) return true;
  // A missing field counts as empty text, which can't match because the query isn't empty here.
  return product.nameFr.toLower().contains(q) || product.variantLabel.value_or(QString()).toLower().contains(q) ||
         product.barcode.value_or(QString()).toLower() == q || product.sku.value_or(QString()).toLower().contains(q);
}

PackPickerState::PackPickerState(std::vector<Product> candidates, QObject* parent)
    : QObject(parent), candidates_(std::move(candidates)) {}

void PackPickerState::setCandidates(std::vector<Product> candidates) {
  candidates_ = std::move(candidates);
  emit changed();
}

void PackPickerState::setQuery(const QString& query) {
  // Setting the same text again emits nothing, which spares the view a rebuild.
  if (query == query_) return;
  query_ = query;
  emit changed();
}

std::vector<Product> PackPickerState::shown() const {
  std::vector<Product> out;
  for (const Product& p : candidates_)
    if (packPickerMatches(p, query_)) out.push_back(p);
  return out;
}

QVariantList PackPickerState::rows() const {
  QVariantList rows;
  for (const Product& p : shown())
    rows << QVariantMap{{QStringLiteral("id"), p.id},
                        {QStringLiteral("name"), ProductForm::packName(p)},
                        {QStringLiteral("barcode"), p.barcode.value_or(QString())}};
  return rows;
}
