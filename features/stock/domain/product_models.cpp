/*
 * Turns the stored text of units, pack components and variant groups into values and back, and
 * derives views from lists of product rows. Reading falls back to piece or an empty list instead
 * of failing, and writing an empty list gives none. variantsOf joins the two halves: it parses the
 * product's groups, expands them with combinations() and uses each label's position as the sort
 * rank. No state is kept between calls, and the list functions build new vectors from rows they
 * leave unchanged.
 */
#include "features/stock/domain/product_models.h"

#include <QtCore/QHash>

#include <algorithm>
#include <array>

#include "core/money/money.h"
#include "features/stock/domain/json_numbers.h"

namespace {

// Indexed by the value of ProductUnit in both directions, so the order must match the enum: kg is
// 1 in both. Moving an entry in only one of them changes the meaning of units already stored.
constexpr std::array<const char*, 8> kUnits{"piece", "kg", "g", "l", "ml", "m", "box", "pack"};

// The value must be a string; both readers test is_string() before calling.
QString textOf(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

}  // namespace

QString productUnitName(ProductUnit unit) { return QString::fromLatin1(kUnits.at(std::size_t(unit))); }

ProductUnit parseProductUnit(const std::optional<QString>& name) {
  if (name)
    for (std::size_t i = 0; i < kUnits.size(); ++i)
      if (*name == QLatin1String(kUnits[i])) return ProductUnit(i);
  return ProductUnit::piece;
}

bool allowsDecimals(ProductUnit unit) {
  return unit == ProductUnit::kg || unit == ProductUnit::l || unit == ProductUnit::m;
}

std::vector<PackItem> PackItem::parse(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  const std::optional<Json> json = parseJson(*text);
  // The system never writes anything but an array here; other JSON reads as no component.
  if (!json || !json->is_array()) return {};
  std::vector<PackItem> items;
  for (const Json& element : *json) {
    if (!element.is_object()) continue;
    const auto p = element.find("p");
    const auto q = element.find("q");
    if (p == element.end() || !p->is_string() || q == element.end() || !q->is_number()) continue;
    if (!(q->get<double>() > 0)) continue;
    const std::optional<qint64> qty = truncatedJsonNumber(*q);
    // A number that cannot be converted drops only this element.
    if (!qty) continue;
    items.push_back(PackItem{textOf(*p), *qty});
  }
  return items;
}

std::optional<QString> PackItem::encode(const std::vector<PackItem>& items) {
  if (items.empty()) return std::nullopt;
  Json array = Json::array();
  for (const PackItem& item : items) {
    Json object = Json::object();
    object["p"] = item.productId;
    object["q"] = item.qtyMilli;
    array.push_back(std::move(object));
  }
  return writeJson(array);
}

Json VariantGroup::toJson() const {
  Json object = Json::object();
  object["name"] = name;
  Json list = Json::array();
  for (const QString& option : options) list.push_back(option);
  object["options"] = std::move(list);
  return object;
}

std::vector<VariantGroup> VariantGroup::parse(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  const std::optional<Json> json = parseJson(*text);
  if (!json || !json->is_array()) return {};
  std::vector<VariantGroup> groups;
  for (const Json& element : *json) {
    // Groups already read are given up too: skipping just this one would change the labels, as "S
    // / Red" would become "Red" without its first group.
    if (!element.is_object()) return {};
    VariantGroup group;
    const auto name = element.find("name");
    // A missing or null name leaves the name empty, while "options" must be present and an array.
    if (name != element.end() && !name->is_null()) {
      if (!name->is_string()) return {};
      group.name = textOf(*name);
    }
    const auto options = element.find("options");
    if (options == element.end() || !options->is_array()) return {};
    for (const Json& option : *options) {
      if (!option.is_string()) return {};
      group.options.append(textOf(option));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::optional<QString> VariantGroup::encode(const std::vector<VariantGroup>& groups) {
  if (groups.empty()) return std::nullopt;
  Json array = Json::array();
  for (const VariantGroup& group : groups) array.push_back(group.toJson());
  return writeJson(array);
}

QStringList VariantGroup::combinations(const std::vector<VariantGroup>& groups) {
  // Starts from one empty label so that the first group has something to extend: {""} becomes {S,
  // M}, then {S / Red, S / Blue, M / Red, M / Blue}. The count is the product of the option
  // counts.
  QStringList labels{QString()};
  // Tells real labels from the untouched starting one, which must not be returned.
  bool any = false;
  for (const VariantGroup& group : groups) {
    if (group.options.isEmpty()) continue;
    any = true;
    QStringList next;
    for (const QString& current : labels)
      for (const QString& option : group.options)
        next.append(current.isEmpty() ? option : current + QStringLiteral(" / ") + option);
    labels = next;
  }
  return any ? labels : QStringList();
}

namespace ProductLists {

std::vector<ProductWithStock> catalog(const std::vector<ProductWithStock>& rows) {
  struct Sum {
    WideInt qty = 0;
    WideInt value = 0;
  };
  QHash<QString, Sum> sums;
  // A separate first pass, because a variant may stand before or after its parent in the list.
  for (const ProductWithStock& row : rows) {
    if (!row.product.parentId) continue;
    Sum& sum = sums[*row.product.parentId];
    sum.qty += row.qtyMilli;
    sum.value += row.valueCentimes;
  }
  std::vector<ProductWithStock> out;
  for (const ProductWithStock& row : rows) {
    if (row.product.parentId) continue;
    if (row.variantCount > 0) {
      // value() gives zeros when no variant of the parent is listed, so its own stock is not shown
      // even then.
      const Sum sum = sums.value(row.product.id);
      out.push_back(ProductWithStock{row.product, narrowToInt64(sum.qty), narrowToInt64(sum.value), row.variantCount});
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::vector<ProductWithStock> items(const std::vector<ProductWithStock>& rows) {
  std::vector<ProductWithStock> out;
  for (const ProductWithStock& row : rows)
    if (row.variantCount < 1) out.push_back(row);
  return out;
}

std::vector<ProductWithStock> variantsOf(const std::vector<ProductWithStock>& rows, const Product& product) {
  const QStringList labels = VariantGroup::combinations(VariantGroup::parse(product.variantGroups));
  std::vector<std::pair<qsizetype, ProductWithStock>> ranked;
  for (const ProductWithStock& row : rows) {
    if (row.product.parentId != product.id) continue;
    // An unmatched label gets the rank after the last one: with S, M, L it is 3. Left at -1 it
    // would sort first.
    const qsizetype at = labels.indexOf(row.product.variantLabel.value_or(QString()));
    ranked.emplace_back(at < 0 ? labels.size() : at, row);
  }
  // Stable, so rows sharing a rank keep their order in the list.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ProductWithStock> out;
  for (auto& entry : ranked) out.push_back(std::move(entry.second));
  return out;
}

}  // namespace ProductLists

ExpiryState expiryOf(const Product& product, const QDate& today) {
  if (!product.expiresOn) return ExpiryState::none;
  const QDate expiry = product.expiresOn->toLocalTime().date();
  // Must come before the 30-day test: yesterday is -1 days away, which would otherwise read as
  // soon.
  if (expiry < today) return ExpiryState::expired;
  return today.daysTo(expiry) > 30 ? ExpiryState::ok : ExpiryState::soon;
}
