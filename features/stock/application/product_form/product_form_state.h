#pragma once

// The product form's screen state: one product created or edited over three tabs (details,
// advanced, pack), its loading, its actions (new category, barcodes, expiry, photo, pack
// components, variants) and its save. ProductFormPage.qml lays it out and forwards the user's
// input; everything it decides is here.
//
// Loading reads the product once, then its variants, its pack and the products its pack may
// use. A save validates every field that shows, writes the product with its variants and its
// opening stock in one transaction, then its option groups. Every wait ends quietly when the
// page has gone; a save under way still completes its writes.

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/stock/application/product_form/color_mix.h"
#include "features/stock/application/product_form/pack_picker.h"
#include "features/stock/application/product_form/product_form_model.h"
#include "features/stock/application/product_form/rows_model.h"
#include "features/stock/domain/stock_models.h"

class QTemporaryDir;
class AppLocalizations;

class ProductFormPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The product to edit; empty for a new one. Set before start().
  Q_PROPERTY(QString productId READ productIdText WRITE setProductIdText NOTIFY changed)
  // A code to start a new product with (a text only; anything else is no code).
  Q_PROPERTY(QVariant initialBarcode READ initialBarcode WRITE setInitialBarcode NOTIFY changed)
  // The interface language, for the texts made here (errors, amounts).
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // The shop's currency in that language, at the end of the amount fields.
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

  Q_PROPERTY(bool isEdit READ isEdit NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY changed)
  Q_PROPERTY(bool advancedDot READ advancedDot NOTIFY changed)
  Q_PROPERTY(bool packDot READ packDot NOTIFY changed)
  // Empty when there is none.
  Q_PROPERTY(QString pageError READ pageError NOTIFY changed)
  Q_PROPERTY(QString barcodeError READ barcodeError NOTIFY changed)

  Q_PROPERTY(QString name READ name WRITE setName NOTIFY textsChanged)
  Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY textsChanged)
  Q_PROPERTY(QString sku READ sku WRITE setSku NOTIFY textsChanged)
  Q_PROPERTY(QString salePrice READ salePrice WRITE setSalePrice NOTIFY textsChanged)
  Q_PROPERTY(QString purchasePrice READ purchasePrice WRITE setPurchasePrice NOTIFY textsChanged)
  Q_PROPERTY(QString minStock READ minStock WRITE setMinStock NOTIFY textsChanged)
  Q_PROPERTY(QString openingStock READ openingStock WRITE setOpeningStock NOTIFY textsChanged)
  // Levels 2 to 5.
  Q_PROPERTY(QStringList levelTexts READ levelTexts NOTIFY textsChanged)

  // {id, name} of the account's categories; the chosen one's id, empty for none.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY listsChanged)
  Q_PROPERTY(QString categoryId READ categoryIdText WRITE setCategoryIdText NOTIFY changed)
  // The unit's stored name ("kg"), and whether its quantities take decimals.
  Q_PROPERTY(QString unit READ unitName WRITE setUnitName NOTIFY changed)
  Q_PROPERTY(QStringList units READ units CONSTANT)
  // The unit's quantity suffix ("kg"), empty for a piece.
  Q_PROPERTY(QString unitSuffix READ unitSuffix NOTIFY changed)

  Q_PROPERTY(bool taxesEnabled READ taxesEnabled NOTIFY changed)
  // The effective prices-include-tax flag; setting it stores the product's own.
  Q_PROPERTY(bool includesTax READ includesTax WRITE setIncludesTax NOTIFY changed)
  // {rate, label, selected}.
  Q_PROPERTY(QVariantList rateChips READ rateChips NOTIFY listsChanged)
  // {net, tax, gross} as amount texts; empty while the sale price is no amount.
  Q_PROPERTY(QVariantMap breakdown READ breakdown NOTIFY changed)

  Q_PROPERTY(bool trackStock READ trackStock WRITE setTrackStock NOTIFY changed)
  Q_PROPERTY(bool showsStockRows READ showsStockRows NOTIFY changed)
  Q_PROPERTY(bool showsOpeningStock READ showsOpeningStock NOTIFY changed)
  Q_PROPERTY(bool showsDepotPicker READ showsDepotPicker NOTIFY changed)
  // {id, name} of the store's depots; the depot of the opening stock.
  Q_PROPERTY(QVariantList depots READ depots NOTIFY listsChanged)
  Q_PROPERTY(QString depotId READ depotId WRITE setDepotId NOTIFY changed)

  Q_PROPERTY(bool tracksLots READ tracksLots WRITE setTracksLots NOTIFY changed)
  Q_PROPERTY(bool askPrice READ askPrice WRITE setAskPrice NOTIFY changed)
  Q_PROPERTY(bool askQty READ askQty WRITE setAskQty NOTIFY changed)
  Q_PROPERTY(bool inCatalogue READ inCatalogue WRITE setInCatalogue NOTIFY changed)
  Q_PROPERTY(bool levelsOn READ levelsOn WRITE setLevelsOn NOTIFY changed)
  // The expiry date as dd/MM/yyyy, empty for none; the picker's start and span.
  Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY changed)
  Q_PROPERTY(QString expiryText READ expiryText NOTIFY changed)
  Q_PROPERTY(QDate expiryStart READ expiryStart NOTIFY changed)
  Q_PROPERTY(QDate expiryFirst READ expiryFirst NOTIFY changed)
  Q_PROPERTY(QDate expiryLast READ expiryLast NOTIFY changed)

  // The chosen ARGB colour as a number, null for the automatic one.
  Q_PROPERTY(QVariant color READ color WRITE setColor NOTIFY changed)

  // The colour choice: the ten swatches {value, color, selected}, the colour the tile shows
  // ("#AARRGGBB": the chosen one, else the automatic one of the name), whether the chosen one
  // is none of the swatches, and the initials of the tile.
  Q_PROPERTY(QVariantList swatches READ swatches NOTIFY changed)
  Q_PROPERTY(QString shownColor READ shownColor NOTIFY changed)
  Q_PROPERTY(bool customTinted READ customTinted NOTIFY changed)
  Q_PROPERTY(QString sampleInitials READ sampleInitials NOTIFY changed)

  // {id, name, selected} of the account's option groups.
  Q_PROPERTY(QVariantList optionGroups READ optionGroups NOTIFY listsChanged)

  // The variants editor: {key, name, choiceInput, choices, first} per group and
  // {label, barcode, price, opening, existing, showsOpening} per label.
  Q_PROPERTY(RowsModel* groups READ groups CONSTANT)
  Q_PROPERTY(RowsModel* variants READ variants CONSTANT)
  Q_PROPERTY(bool canAddGroup READ canAddGroup NOTIFY changed)
  Q_PROPERTY(int variantCount READ variantCount NOTIFY changed)

  // The pack: {index, productId, name, qty, unit} per component, and the picker's state.
  Q_PROPERTY(bool isPack READ isPack WRITE setIsPack NOTIFY changed)
  Q_PROPERTY(RowsModel* pack READ pack CONSTANT)
  Q_PROPERTY(PackPickerState* packPicker READ packPicker CONSTANT)

  // The photo slot: whether the photo folder is known (the slot reacts only then), whether a
  // picture shows, and its file.
  Q_PROPERTY(bool photoStoreKnown READ photoStoreKnown NOTIFY changed)
  Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY changed)
  Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY changed)

 public:
  explicit ProductFormPageState(QObject* parent = nullptr);
  ProductFormPageState(ServiceContainer& container, std::optional<QString> productId,
                       std::optional<QString> initialBarcode, QObject* parent = nullptr);
  ~ProductFormPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString productIdText() const { return productId_.value_or(QString()); }
  void setProductIdText(const QString& id);
  QVariant initialBarcode() const { return initialBarcode_ ? QVariant(*initialBarcode_) : QVariant(); }
  void setInitialBarcode(const QVariant& code);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);
  QString symbol() const;

  // Fills a new form at once, or starts loading the product. Once.
  Q_INVOKABLE void start();
  // The loading of an edited product, for callers that wait for it.
  QCoro::Task<void> load();

  const ProductForm::Data& data() const { return data_; }
  bool isEdit() const { return ProductForm::isEdit(data_); }
  bool loaded() const { return loaded_; }
  bool busy() const { return busy_; }
  int currentTab() const { return int(tab_); }
  void setCurrentTab(int tab);
  bool advancedDot() const { return ProductForm::advancedDot(data_); }
  bool packDot() const { return ProductForm::packDot(data_); }
  QString pageError() const;
  QString barcodeError() const;

  const QString& name() const { return data_.name; }
  void setName(const QString& text);
  const QString& barcode() const { return data_.barcode; }
  void setBarcode(const QString& text);
  const QString& sku() const { return data_.sku; }
  void setSku(const QString& text);
  const QString& salePrice() const { return data_.salePrice; }
  void setSalePrice(const QString& text);
  const QString& purchasePrice() const { return data_.purchasePrice; }
  void setPurchasePrice(const QString& text);
  const QString& minStock() const { return data_.minStock; }
  void setMinStock(const QString& text);
  const QString& openingStock() const { return data_.openingStock; }
  void setOpeningStock(const QString& text);
  QStringList levelTexts() const;
  // level: 2 to 5.
  Q_INVOKABLE void setLevelText(int level, const QString& text);

  QVariantList categories() const;
  QString categoryIdText() const { return data_.categoryId.value_or(QString()); }
  void setCategoryIdText(const QString& id);
  QString unitName() const { return productUnitName(data_.unit); }
  void setUnitName(const QString& name);
  static QStringList units();
  QString unitSuffix() const { return suffixOf(unitName()); }

  bool taxesEnabled() const;
  bool includesTax() const;
  void setIncludesTax(bool included);
  QVariantList rateChips() const;
  Q_INVOKABLE void chooseRate(qint64 rate);
  QVariantMap breakdown() const;

  bool trackStock() const { return data_.trackStock; }
  void setTrackStock(bool on);
  bool showsStockRows() const { return ProductForm::showsStockRows(data_); }
  bool showsOpeningStock() const { return ProductForm::showsOpeningStock(data_); }
  bool showsDepotPicker() const;
  QVariantList depots() const;
  QString depotId() const;
  void setDepotId(const QString& id);

  bool tracksLots() const { return data_.tracksLots; }
  void setTracksLots(bool on);
  bool askPrice() const { return data_.askPrice; }
  void setAskPrice(bool on);
  bool askQty() const { return data_.askQty; }
  void setAskQty(bool on);
  bool inCatalogue() const { return data_.inCatalogue; }
  void setInCatalogue(bool on);
  bool levelsOn() const { return data_.levelsOn; }
  void setLevelsOn(bool on);
  bool hasExpiry() const { return data_.expiresOn.has_value(); }
  QString expiryText() const;
  QDate expiryStart() const;
  QDate expiryFirst() const;
  QDate expiryLast() const;
  Q_INVOKABLE void setExpiry(const QDate& date);
  Q_INVOKABLE void clearExpiry();

  QVariant color() const { return data_.color ? QVariant(double(*data_.color)) : QVariant(); }
  void setColor(const QVariant& argb);

  QVariantList swatches() const;
  QString shownColor() const;
  bool customTinted() const;
  QString sampleInitials() const;
  // The quantity suffix of a unit by its stored name ("kg"; none for a piece).
  Q_INVOKABLE QString suffixOf(const QString& unit) const;

  QVariantList optionGroups() const;
  Q_INVOKABLE void toggleOptionGroup(const QString& id);

  RowsModel* groups() const { return groups_; }
  RowsModel* variants() const { return variants_; }
  bool canAddGroup() const { return int(data_.groups.size()) < ProductForm::kMaxGroups; }
  int variantCount() const { return int(ProductForm::labels(data_.groups).size()); }
  Q_INVOKABLE void addGroup();
  Q_INVOKABLE void removeGroup(int key);
  Q_INVOKABLE void setGroupName(int key, const QString& name);
  Q_INVOKABLE void setChoiceInput(int key, const QString& text);
  // Adds the choices typed in the group's choice field and empties it.
  Q_INVOKABLE void addChoices(int key);
  Q_INVOKABLE void removeChoice(int key, const QString& choice);
  // field: "barcode", "price" or "opening".
  Q_INVOKABLE void setVariantText(const QString& label, const QString& field, const QString& text);
  Q_INVOKABLE void generateVariantBarcode(const QString& label);
  QCoro::Task<void> generateVariantBarcodeFor(QString label);

  bool isPack() const { return data_.isPack; }
  void setIsPack(bool on);
  RowsModel* pack() const { return pack_; }
  PackPickerState* packPicker() const { return picker_; }
  // Reads the products a pack may take and asks for the picker (packPickerReady).
  Q_INVOKABLE void addToPack();
  QCoro::Task<void> preparePackPicker();
  // The picker closed with that candidate.
  Q_INVOKABLE void choosePackComponent(const QString& productId);
  Q_INVOKABLE void removePackComponent(int index);
  Q_INVOKABLE void setPackQty(int index, const QString& text);

  bool photoStoreKnown() const;
  bool hasPhoto() const { return ProductForm::hasPhoto(data_); }
  QUrl photoUrl() const;
  // A picture from the file dialog, or one the camera wrote to that path.
  Q_INVOKABLE void pickFromGallery();
  QCoro::Task<void> pickPicture();
  Q_INVOKABLE void useCapturedPicture(const QString& path);
  QCoro::Task<void> takeCapturedPicture(QString path);
  Q_INVOKABLE void removePhoto();
  // Where the camera writes a picture for useCapturedPicture.
  Q_INVOKABLE QString captureFolder();

  // The message of a field's refusal in the interface language, empty when it takes the text.
  // field: "name", "salePrice", "purchasePrice", "minStock", "openingStock", "level",
  // "variantPrice", "variantOpening", "packQty".
  Q_INVOKABLE QString fieldError(const QString& field, const QString& text) const;

  Q_INVOKABLE void createCategory(const QString& name);
  QCoro::Task<void> createCategoryNamed(QString name);
  Q_INVOKABLE void generateBarcode();
  QCoro::Task<void> generateProductBarcode();
  // A code the camera read.
  Q_INVOKABLE void useScannedBarcode(const QString& code);
  // The one label the print action prints: {barcode, name, price} (trimmed; 0 when no price).
  Q_INVOKABLE QVariantMap labelForPrint() const;

  Q_INVOKABLE void save();
  QCoro::Task<void> submit();
  Q_INVOKABLE void archive();
  QCoro::Task<void> archiveProduct();

 signals:
  void changed();
  void textsChanged();
  void listsChanged();
  // The fields refused their texts: the page shows their messages.
  void invalid();
  // A message to show as a problem notice, in the interface language.
  void problem(const QString& message);
  void packPickerReady();
  // The save is done: the page says so and closes.
  void saved();
  void archived();

 private:
  struct Error;

  void attach(ServiceContainer& container);
  void setBusy(bool busy);
  void edited();
  void structureChanged();
  void refreshRows();
  std::unique_ptr<AppLocalizations> l10n() const;
  std::optional<AuthUser> user() const;
  ProductForm::GroupDraft* groupOf(int key);

  ServiceContainer* c_ = nullptr;
  QPointer<QObject> services_;
  std::optional<QString> productId_;
  std::optional<QString> initialBarcode_;
  QString language_ = QStringLiteral("fr");
  bool started_ = false;
  bool loaded_ = false;
  bool busy_ = false;
  ProductForm::Tab tab_ = ProductForm::Tab::details;
  ProductForm::Data data_;
  // Pictures a written save replaced, deleted once a save has gone through to its end.
  QStringList replacedPhotos_;
  int nextGroupKey_ = 1;
  std::unique_ptr<Error> pageError_;
  std::unique_ptr<Error> barcodeError_;
  RowsModel* groups_ = nullptr;
  RowsModel* variants_ = nullptr;
  RowsModel* pack_ = nullptr;
  PackPickerState* picker_ = nullptr;
  std::unique_ptr<QTemporaryDir> pictures_;
  std::shared_ptr<void> watched_;
};
