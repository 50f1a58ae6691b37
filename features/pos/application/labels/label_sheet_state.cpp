/*
 * Draws product labels and sends them to the label printer. Requests are trimmed and those without
 * a barcode dropped; the rest become one LabelView each, which serves both as the preview on
 * screen and as the drawing that is printed. Whatever alters the drawing (labels, language, shown
 * fields, printer settings) goes through rebuild(), which replaces all views, so that views_[i]
 * always belongs to labels_[i]. printing() relies on that pairing and sends one job per label,
 * waiting for each before the next.
 */
#include "features/pos/application/labels/label_sheet_state.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "features/stock/domain/ean13.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

namespace Ean13 {
// The range test admits only 0 to 9, where QChar::isDigit would also take digits of other scripts.
// The last digit must then match the one computed from the first twelve: 123456789012 gives 8, so
// 1234567890128 is valid.
bool isValid(QStringView code) {
  if (code.size() != 13) return false;
  for (QChar ch : code)
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  return checkDigit(code.left(12)) == code[12].unicode() - '0';
}
}  // namespace Ean13

LabelRequest labelRequestOf(const Product& product) {
  // A product without a barcode gets an empty one, which keepLabelsWithBarcode then counts as
  // skipped.
  return {product.barcode.value_or(QString()), product.nameFr, product.salePrice};
}

KeptLabels keepLabelsWithBarcode(const std::vector<LabelRequest>& requests) {
  KeptLabels kept;
  for (const LabelRequest& r : requests) {
    // A barcode of nothing but spaces counts as missing. The trimmed text is what the label keeps;
    // requests with the same barcode stay separate labels.
    const QString barcode = trimWhiteSpace(r.barcode);
    if (barcode.isEmpty()) {
      ++kept.skipped;
      continue;
    }
    kept.labels.push_back({barcode, r.name, r.price});
  }
  return kept;
}

LabelView::LabelView(QString barcode, std::optional<QString> name, std::optional<QString> price, int widthMm,
                     int heightMm, QObject* parent)
    : PrintableView(parent),
      barcode_(trimWhiteSpace(barcode)),
      name_(std::move(name)),
      price_(std::move(price)),
      widthMm_(widthMm),
      heightMm_(heightMm) {}

QSizeF LabelView::barcodeBox() const {
  const qreal w = logicalWidth();
  const qreal h = heightForWidth(w);
  // Margins wider than the label give a width of 0, not a negative one. The height is 42 % of the
  // label's and includes the digits under the bars.
  return {std::max<qreal>(0, std::min(w - 2 * margin(), kBarcodeMaxWidth)), 0.42 * h};
}

BarcodeSymbology LabelView::symbology() const {
  // Any text that is not a valid EAN-13, a wrong check digit included, is drawn as Code 128
  // instead.
  return Ean13::isValid(barcode_) ? BarcodeSymbology::ean13 : BarcodeSymbology::code128;
}

namespace {

QFont labelFont(qreal size, int weight) {
  QFont f;
  f.setFamilies({QStringLiteral("Inter"), QStringLiteral("IBM Plex Sans Arabic")});
  // At least one pixel, since QFont does not accept a pixel size of zero.
  f.setPixelSize(std::max(1, qRound(size)));
  f.setWeight(QFont::Weight(weight));
  return f;
}

}  // namespace

void LabelView::paint(QPainter& painter, qreal) const {
  const qreal w = logicalWidth();
  const qreal h = heightForWidth(w);
  const qreal m = margin();
  painter.save();
  painter.fillRect(QRectF(0, 0, w, h), Qt::white);
  painter.setPen(Qt::black);
  // The children, spread from top to bottom with equal space between them.
  struct Child {
    qreal height;
    std::function<void(qreal y)> draw;
  };
  // Heights are gathered first and drawn later, because the gap between children depends on how
  // many there are and on their total.
  std::vector<Child> children;
  const qreal inner = w - 2 * m;
  if (name_) {
    const QFont f = labelFont(0.12 * h, 600);
    const qreal lh = 0.12 * h * 1.1;
    // Font and line height are copied because they end with this block, before draw is called; the
    // rest is taken by reference and lives until paint returns.
    children.push_back({lh, [&, f, lh](qreal y) {
                          painter.setFont(f);
                          // A name too long for the label ends in an ellipsis; the price below is
                          // not shortened.
                          const QString text = QFontMetricsF(f).elidedText(*name_, Qt::ElideRight, inner);
                          painter.drawText(QRectF(m, y, inner, lh), Qt::AlignCenter, text);
                        }});
  }
  if (price_) {
    const QFont f = labelFont(0.16 * h, 700);
    const qreal lh = 0.16 * h * 1.1;
    children.push_back({lh, [&, f, lh](qreal y) {
                          painter.setFont(f);
                          painter.drawText(QRectF(m, y, inner, lh), Qt::AlignCenter | Qt::TextSingleLine, *price_);
                        }});
  }
  const QSizeF box = barcodeBox();
  children.push_back({box.height(), [&, box](qreal y) {
                        const QFont f = labelFont(0.085 * h, 500);
                        const qreal textHeight = 0.085 * h * 1.1;
                        // The bars get what the digits and a gap of 5 leave: at a label height of
                        // 100 the box is 42 and the digits take 9.35, so the bars are 27.65 high.
                        // In a very low box they shrink to 0.
                        const QSizeF bars(box.width(), std::max<qreal>(0, box.height() - textHeight - 5));
                        const qreal x = (w - box.width()) / 2;
                        for (const QRectF& bar : barcodeBars(barcode_, symbology(), bars))
                          painter.fillRect(bar.translated(x, y), Qt::black);
                        painter.setFont(f);
                        painter.drawText(QRectF(x, y + bars.height() + 5, box.width(), textHeight), Qt::AlignCenter,
                                         barcode_);
                      }});
  qreal used = 0;
  for (const Child& c : children) used += c.height;
  // At a height of 100 with name and price, 13.2 + 17.6 + 42 = 72.8 is used, and 27.2 less both
  // margins is shared by two gaps. Without room to spare the gaps are 0 and the children run on
  // downwards.
  const qreal free = std::max<qreal>(0, h - 2 * m - used);
  const qreal between = children.size() > 1 ? free / qreal(children.size() - 1) : 0;
  // A barcode on its own has no gaps to spread, so it is centred.
  qreal y = children.size() > 1 ? m : m + free / 2;
  for (const Child& c : children) {
    c.draw(y);
    y += c.height + between;
  }
  painter.restore();
}

LabelSheetState::LabelSheetState(QObject* parent) : QObject(parent) {}

void LabelSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container is attached, so the printer signal is connected once from here.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void LabelSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // The label size follows the label printer while the sheet is open.
  connect(ref.read(labelPrinterConfigProvider).get(), &StoredSettingController::changed, this, [this] {
    rebuild();
    emit changed();
  });
  rebuild();
  emit changed();
}

void LabelSheetState::setLanguage(const QString& locale) {
  // "fr_FR" becomes "fr". An empty locale is ignored and the former language stays.
  const QString language = locale.section(QLatin1Char('_'), 0, 0);
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  // Prices are formatted as text when the views are made, so a new language needs new views.
  rebuild();
  emit changed();
}

void LabelSheetState::setRequests(const QVariantList& requests) {
  std::vector<LabelRequest> list;
  for (const QVariant& v : requests) {
    const QVariantMap m = v.toMap();
    list.push_back({m.value(QStringLiteral("barcode")).toString(), m.value(QStringLiteral("name")).toString(),
                    m.value(QStringLiteral("price")).toLongLong()});
  }
  setLabels(keepLabelsWithBarcode(list));
}

int LabelSheetState::countWithBarcode(const QVariantList& requests) const {
  int n = 0;
  // The same trimming as in keepLabelsWithBarcode, so this count equals the number of labels that
  // would be kept.
  for (const QVariant& v : requests)
    if (!trimWhiteSpace(v.toMap().value(QStringLiteral("barcode")).toString()).isEmpty()) ++n;
  return n;
}

void LabelSheetState::setLabels(KeptLabels kept) {
  labels_ = std::move(kept.labels);
  skipped_ = kept.skipped;
  rebuild();
  emit changed();
}

void LabelSheetState::stepCopies(int by) {
  // At one copy a step of -1 stays at 1 and sends no signal. No rebuild is needed, as the number
  // of copies is not part of the drawing.
  const int next = std::clamp(copies_ + by, 1, kMaxCopies);
  if (next == copies_) return;
  copies_ = next;
  emit changed();
}

void LabelSheetState::setShowName(bool on) {
  if (on == showName_) return;
  showName_ = on;
  rebuild();
  emit changed();
}

void LabelSheetState::setShowPrice(bool on) {
  if (on == showPrice_) return;
  showPrice_ = on;
  rebuild();
  emit changed();
}

int LabelSheetState::widthMm() const {
  // Before a container is attached the default label size stands in, so previews can be built
  // without one.
  return ref_ ? ref_->get(labelPrinterConfigProvider).value().labelWidthMm : PrinterConfig::labelDefault().labelWidthMm;
}

int LabelSheetState::heightMm() const {
  return ref_ ? ref_->get(labelPrinterConfigProvider).value().labelHeightMm
              : PrinterConfig::labelDefault().labelHeightMm;
}

QVariantList LabelSheetState::previews() const {
  QVariantList out;
  for (LabelView* v : views_) out << QVariant::fromValue(static_cast<QObject*>(v));
  return out;
}

void LabelSheetState::rebuild() {
  // The old views stay alive until previewsChanged has gone out, so that whoever shows them can
  // move to the new ones first; deleteLater then frees them from the event loop.
  std::vector<LabelView*> old = std::move(views_);
  views_.clear();
  const MoneyFormatter money(language_);
  for (const LabelRequest& r : labels_)
    views_.push_back(new LabelView(r.barcode, showName_ ? std::optional<QString>(r.name) : std::nullopt,
                                   showPrice_ ? std::optional<QString>(money.format(r.price)) : std::nullopt, widthMm(),
                                   heightMm(), this));
  emit previewsChanged();
  for (LabelView* v : old) v->deleteLater();
}

void LabelSheetState::print() { runDetached(printing()); }

QCoro::Task<void> LabelSheetState::printing() {
  if (!ref_ || busy_) co_return;
  // Without a label printer the sheet only asks for one, and does so before busy_ is set, so print
  // can be called again afterwards.
  if (!ref_->get(labelPrinterConfigProvider).value().isSet()) {
    emit needsPrinter();
    co_return;
  }
  QPointer<LabelSheetState> self(this);
  ServiceContainer* ref = ref_;
  busy_ = true;
  emit changed();
  bool all = true;
  // Labels, views and copies are read afresh on each round, so a rebuild during one job affects
  // the labels after it.
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (!self) co_return;
    // Each label is drawn from its own preview, one job carrying the copies.
    QPointer<LabelView> view = i < views_.size() ? views_[i] : nullptr;
    // A label without a view makes the result false, but the remaining ones are still printed.
    if (!view) {
      all = false;
      continue;
    }
    auto job = printLabels(*ref, boundaryOf(view.data()), copies_);
    const bool ok = co_await job;
    // A sheet closed meanwhile sends nothing more and says nothing.
    if (!self) co_return;
    // One failed job keeps the result false to the end without stopping the others. With no labels
    // at all the loop is skipped and printed(true) is emitted.
    all = all && ok;
  }
  busy_ = false;
  emit changed();
  emit printed(all);
}
