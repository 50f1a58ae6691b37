#pragma once

// The one layout of every A4 and A5 business document (sale sheets, invoices and quotes,
// stock documents): the caller gathers finished texts into a DocData, and DocumentPdf::build
// lays them out as a PDF on the page size it is given, in the bundled IBM Plex Sans Arabic
// (Latin and Arabic), left to right or right to left.

#include <QtCore/QByteArray>
#include <QtCore/QLine>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

struct DocLineRow {
  std::optional<QString> amount;
  QString name;
  QString qty;
  std::optional<QString> unitPrice;
};

struct DocTaxRow {
  QString ht;
  QString rate;
  QString tax;
  QString ttc;
};

struct DocHeadings {
  QString name;
  QString qty;
  QString unitPrice;
  QString amount;
  // The label of the total box.
  QString total;
};

struct DocData {
  // The rows of the tax box, the last one the totals row; the box needs taxHead too.
  std::vector<DocTaxRow> taxRows;
  std::optional<DocTaxRow> taxHead;
  QString numberPrefix;
  QString title;
  QString number;
  QString dateLine;
  QString shopName;
  QStringList shopLines;
  std::optional<QString> partyTitle;
  QStringList partyLines;
  std::vector<DocLineRow> rows;
  std::optional<QString> total;
  // Printed at the foot of every page; may be empty.
  QString notes;
  DocHeadings headings;
  bool rtl = false;

  // At least one row has a unit price: the table has its unit-price and amount columns.
  bool withPrices() const;
};

namespace DocumentPdf {

// Page sizes in points, upright.
inline constexpr QSizeF a4{595.28, 841.89};
inline constexpr QSizeF a5{419.53, 595.28};

// The two sets of sizes: compact below 450 points of page width (A5), full otherwise (A4).
struct Sizes {
  double base;
  double margin;
  double underShop;
  double titlePartyGap;
  double partyMinHeight;
  double qtyWidth;
  double unitPriceWidth;
  double amountWidth;
  int minRows;
  double taxBoxWidth;
};
Sizes sizesFor(double pageWidth);

// The document laid out, in points on each page: what build paints, and what the tests read.
struct Text {
  QRectF rect;
  QString text;
  double size;
  bool bold;
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter on the page (already mirrored).
  Qt::Alignment align;
};

struct Page {
  std::vector<QRectF> panels;  // framed boxes with curved corners
  std::vector<QLineF> rules;   // rules inside the boxes
  std::vector<Text> texts;
};

struct Layout {
  Sizes sizes;
  QSizeF pageSize;
  std::vector<Page> pages;
  // The empty space that closes a short table, as laid out (0 when the table is full).
  double fillerHeight = 0;
  // The table's box on the first page, its heading row's bottom, and the x of each column
  // rule there.
  QRectF tableBox;
  double headingBottom = 0;
  std::vector<double> columnRules;
  std::optional<QRectF> taxBox;
  std::optional<QRectF> totalBox;
  std::optional<QRectF> dateLine;
};

// Lays the document out; throws when the fonts cannot be read.
Layout layout(const DocData& data, QSizeF pageSize);
// The PDF's bytes.
QByteArray buildNow(const DocData& data, QSizeF pageSize);
QCoro::Task<QByteArray> build(DocData data, QSizeF pageSize);

// Registers the two faces from the application's resources (once) and gives the family;
// throws when a face cannot be read.
QString fontFamily();

}  // namespace DocumentPdf
