/*
 * Gives a view the stock documents as a tile model, with the chosen type and a status word. Both
 * ways in, setServices and the container constructor, end in attach, which connects to the list
 * and the filter. A change of the list refills the model through rebuild, while a change of the
 * filter only emits changed. Type and status are read from the providers on demand, and until
 * attach has run they give defaults.
 */
#include "features/stock/application/stock_hub/documents_tab_state.h"

#include "core/container/service_scope.h"
#include "features/stock/application/stock_views/document_tile_look.h"

void DocumentTilesModel::setItems(std::vector<DocumentListItem> items) {
  // Compared before the move empties the comparison of meaning; the signal itself waits until the
  // reset is over, so listeners read the new count.
  const bool countChanges = items.size() != items_.size();
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  if (countChanges) emit countChanged();
}

int DocumentTilesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant DocumentTilesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(items_.size())) return {};
  const DocumentListItem& item = items_[size_t(index.row())];
  // Answered before the tile is built, so asking for an id costs no tile map.
  if (role == IdRole) return item.document.id;
  if (role != TileRole) return {};
  try {
    return documentTileMap(item);
  } catch (const std::invalid_argument&) {
    // A document of a later version's type or status: shown without its look.
    return QVariantMap{{QStringLiteral("id"), item.document.id}};
  }
}

QHash<int, QByteArray> DocumentTilesModel::roleNames() const { return {{TileRole, "tile"}, {IdRole, "documentId"}}; }

DocumentsTabState::DocumentsTabState(QObject* parent) : QObject(parent), documents_(new DocumentTilesModel(this)) {}

DocumentsTabState::DocumentsTabState(ServiceContainer& container, QObject* parent)
    : QObject(parent), documents_(new DocumentTilesModel(this)) {
  attach(container);
}

void DocumentsTabState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaching happens once, with the first container found, so the signals are not connected
  // twice.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !ref_) attach(*c);
  emit changed();
}

void DocumentsTabState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  auto list = ref.read(documentsProvider);
  auto filter = ref.read(documentTypeFilterProvider);
  // Holds a share of both objects under an erased type, so they live at least as long as this
  // state.
  keep_ = std::make_shared<std::pair<decltype(list), decltype(filter)>>(list, filter);
  connect(list.get(), &SignedInQueryBase::changed, this, &DocumentsTabState::rebuild);
  connect(filter.get(), &DocumentTypeFilter::changed, this, &DocumentsTabState::changed);
  rebuild();
}

void DocumentsTabState::rebuild() {
  if (!ref_) return;
  documents_->setItems(ref_->read(documentsProvider)->value());
  emit changed();
}

QString DocumentsTabState::type() const {
  if (!ref_) return {};
  const std::optional<StockDocType>& type = ref_->read(documentTypeFilterProvider)->value();
  return type ? stockDocTypeName(*type) : QString();
}

void DocumentsTabState::setType(const QString& type) {
  if (!ref_) return;
  if (type.isEmpty()) {
    ref_->read(documentTypeFilterProvider)->set(std::nullopt);
    return;
  }
  // Compares with the same names that type() returns, so a value read from there can be set back.
  for (StockDocType t : {StockDocType::entry, StockDocType::exit, StockDocType::delivery, StockDocType::transfer})
    if (stockDocTypeName(t) == type) ref_->read(documentTypeFilterProvider)->set(t);
}

QString DocumentsTabState::status() const {
  if (!ref_) return QStringLiteral("loading");
  const DocumentsList& list = *ref_->read(documentsProvider);
  // Loading is tested first: a list being read again says "loading" even if it still holds an
  // error or old rows.
  if (list.loading()) return QStringLiteral("loading");
  if (!list.error().isEmpty()) return QStringLiteral("failed");
  return list.value().empty() ? QStringLiteral("empty") : QStringLiteral("ready");
}
