#pragma once

// The till page's state: the search text and the chosen category, the layout from the page's
// width, the products it shows (the grid's model), the app bar and its menu, the exit control
// of full-screen mode, the entries of the buttons tab, and the ways a product reaches the cart
// (a submitted code, a tap, continuous scanning) with their prompts and notices.
//
// Every wait of an add is followed by a check that the page is still shown; when it is not,
// the add ends without touching the cart or showing anything. A notice is handed to the view
// as a map {text, tone (-1 none, TvNoticeTone otherwise), durationMs, danger, actionLabel,
// actionLocation, persist}.

#include <QtCore/QAbstractListModel>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/container/service_container.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/application/till/till_rules.h"

class AppLocalizations;

// The till's notice tones, as TvNoticeTone numbers them.
enum class TillTone { none = -1, problem = 0, done = 1, info = 2 };

struct TillNotice {
  QString text;
  TillTone tone = TillTone::none;
  int durationMs = 4000;
  bool danger = false;  // on the palette's danger colour
  QString actionLabel{};
  QString actionLocation{};
  bool persist = false;

  QVariantMap toMap() const;
  bool operator==(const TillNotice&) const = default;
};

// The products the till shows, one row per product, with the quantity the cart holds of each.
// A change of the cart tells only which rows' quantities changed.
class TillProductsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    productId = Qt::UserRole + 1,
    name,
    price,
    imagePath,
    inCart,
    inCartText,
    stockText,
    // {color, categoryId, parentId}: what the avatar's tone is chosen from.
    look,
  };

  explicit TillProductsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return int(rows_.size()); }

  const std::vector<ProductWithStock>& rows() const { return rows_; }
  qint64 inCartAt(int row) const;

  // The rows to show, in the given language.
  void setRows(std::vector<ProductWithStock> rows, const QString& language);
  // The quantities in the cart: per product id, the quantity of the product and of its variants.
  void setInCart(std::unordered_map<QString, qint64> quantities);

 signals:
  void countChanged();

 private:
  std::vector<ProductWithStock> rows_;
  std::vector<QString> prices_;
  std::vector<QString> stock_;
  std::unordered_map<QString, qint64> inCart_;
  QString language_;
};

class PosPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)
  // The width given to the page.
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
  Q_PROPERTY(qreal cartPanelWidth READ panelWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY layoutChanged)
  Q_PROPERTY(QStringList tabs READ tabs NOTIFY layoutChanged)
  Q_PROPERTY(int firstTab READ firstTab NOTIFY layoutChanged)

  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY productsChanged)
  // Empty for all categories.
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY productsChanged)
  Q_PROPERTY(TillProductsModel* products READ products CONSTANT)
  // {id, name, imagePath}
  Q_PROPERTY(QVariantList categories READ categories NOTIFY productsChanged)
  // The catalogue holds products (the empty state tells a search from an empty catalogue).
  Q_PROPERTY(bool hasCatalog READ hasCatalog NOTIFY productsChanged)

  Q_PROPERTY(bool gridView READ gridView NOTIFY changed)
  Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY changed)
  Q_PROPERTY(bool continuousScan READ continuousScan NOTIFY changed)
  Q_PROPERTY(bool cartSound READ cartSound NOTIFY changed)
  Q_PROPERTY(bool cafeMode READ cafeMode NOTIFY changed)
  Q_PROPERTY(int openOrders READ openOrders NOTIFY changed)
  Q_PROPERTY(bool pinInUse READ pinInUse NOTIFY changed)
  // Empty without an active register.
  Q_PROPERTY(QString registerName READ registerName NOTIFY changed)
  Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY changed)
  // The menu's full-screen entry.
  Q_PROPERTY(bool canSettings READ canSettings NOTIFY changed)
  // Full-screen exit: the home button, or else the pages menu.
  Q_PROPERTY(bool exitShowsHome READ exitShowsHome NOTIFY changed)
  // {label, icon, location, push}
  Q_PROPERTY(QVariantList exitPages READ exitPages NOTIFY changed)
  // The buttons tab: {key, active, icon, label, value}; the clear bar is live while canClear.
  Q_PROPERTY(QVariantList saleEntries READ saleEntries NOTIFY changed)
  Q_PROPERTY(QVariantList tillEntries READ tillEntries NOTIFY changed)
  Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
  Q_PROPERTY(QmlTillPrompts* prompts READ prompts NOTIFY changed)
  Q_PROPERTY(QString currency READ currency NOTIFY changed)

 public:
  explicit PosPageState(QObject* parent = nullptr);
  // Tests: the prompts are given.
  PosPageState(ServiceContainer& ref, std::shared_ptr<TillPrompts> prompts, QObject* parent = nullptr);
  ~PosPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);

  qreal width() const { return width_; }
  void setWidth(qreal width);
  bool wide() const { return tillIsWide(width_); }
  qreal panelWidth() const { return cartPanelWidth(width_); }
  bool rightToLeft() const { return rightToLeft_; }
  void setRightToLeft(bool rightToLeft);
  QStringList tabs() const { return tillTabKeys(rightToLeft_); }
  int firstTab() const { return tillFirstTab(rightToLeft_); }

  const QString& search() const { return search_; }
  void setSearch(const QString& search);
  QString categoryId() const { return categoryId_.value_or(QString()); }
  void setCategoryId(const QString& id);
  TillProductsModel* products() { return &products_; }
  const TillProductsModel& shown() const { return products_; }
  QVariantList categories() const;
  bool hasCatalog() const { return !catalog_.empty(); }

  bool gridView() const;
  bool fullScreen() const;
  bool continuousScan() const;
  bool cartSound() const;
  bool cafeMode() const;
  int openOrders() const;
  bool pinInUse() const;
  QString registerName() const;
  bool cartEmpty() const;
  bool canSettings() const;
  bool exitShowsHome() const;
  QVariantList exitPages() const;
  QVariantList saleEntries() const;
  QVariantList tillEntries() const;
  bool canClear() const { return !cartEmpty(); }
  QmlTillPrompts* prompts() const { return qmlPrompts_; }
  QString currency() const;

  // A code submitted in the search field.
  Q_INVOKABLE void code(const QString& code);
  // A tap on a shown product.
  Q_INVOKABLE void add(const QString& productId);
  // Continuous scanning: the answer comes back through continuousAnswered.
  Q_INVOKABLE void continuous(const QString& code);
  Q_INVOKABLE void toggleContinuousScan();
  Q_INVOKABLE void toggleGridView();
  Q_INVOKABLE void toggleCartSound();
  Q_INVOKABLE void toggleFullScreen();
  Q_INVOKABLE void lock();
  Q_INVOKABLE void changeRegister();
  Q_INVOKABLE void openDrawer();
  Q_INVOKABLE void clearCart();
  // A buttons-tab entry: runs what the state owns, asks the view for the rest (opened).
  Q_INVOKABLE void runEntry(const QString& key);
  // The free product sheet's add: false (the sheet stays open) when the price is not above 0.
  Q_INVOKABLE bool addFreeProduct(const QString& priceText, const QString& note, const QString& imagePath);
  // The first display and every change of language.
  Q_INVOKABLE void languageShown();

  // The same, for callers that wait.
  QCoro::Task<void> onCode(QString code);
  QCoro::Task<void> addProduct(Product product);
  QCoro::Task<QString> continuousAnswer(QString code);
  QCoro::Task<void> drawer();

 signals:
  void changed();
  void layoutChanged();
  void productsChanged();
  void notice(const QVariantMap& notice);
  // The notice on screen goes.
  void closeNotice();
  void navigate(const QString& location, bool push);
  // The view opens what the state does not hold: "customer", "discount", "seller", "comment",
  // "park", "parked", "freeProduct", "quote".
  void opened(const QString& what);
  void continuousAnswered(const QString& code, const QString& answer);

 private:
  void rebuildProducts();
  void refilter();
  void recountCart();
  void tell(TillNotice notice);
  std::optional<Product> tillProduct(const QString& id) const;
  QCoro::Task<std::optional<QString>> customerCard(QString code);
  void scanMissed();
  void added();
  std::unique_ptr<AppLocalizations> l10n() const;
  QString language() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<TillPrompts> prompts_;
  QmlTillPrompts* qmlPrompts_ = nullptr;
  std::vector<std::shared_ptr<void>> held_;
  bool onScreen_ = true;
  qreal width_ = 0;
  bool rightToLeft_ = false;
  QString search_;
  std::optional<QString> categoryId_;
  std::vector<ProductWithStock> all_;
  std::vector<ProductWithStock> catalog_;
  TillProductsModel products_;
};
