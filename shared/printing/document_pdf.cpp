/*
 * Turns a DocData into a PDF in two stages: Builder computes a Layout of positioned texts, panels
 * and rules in points, and paint draws that Layout. Both stages measure through a Typesetter on
 * the same QPdfWriter, so a text wraps in painting as it did in measuring. Builder moves a cursor
 * down the page through header, table, tax box and total box, opens pages when the body limit is
 * reached, and writes the footers last, once the page count is known. Positions are worked out in
 * reading order and mirrored for right-to-left documents when they are stored.
 */
#include "shared/printing/document_pdf.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

// An amount without a unit price does not count, and a document with no rows gives false, so both
// are laid out with two columns.
bool DocData::withPrices() const {
  return std::any_of(rows.begin(), rows.end(), [](const DocLineRow& r) { return r.unitPrice.has_value(); });
}

namespace DocumentPdf {
namespace {

const QColor kLineColour(66, 66, 66);
constexpr double kLineWidth = 0.8;
constexpr double kCornerRadius = 6;
// At 72 units per inch one device unit is one point, so page sizes, font sizes and layout
// positions share the same unit.
constexpr double kFontDpi = 72;

// The caller owns the writer, and the device must outlive it. ExactMatch keeps the given size
// instead of snapping to a near standard one, and the zero margins put the origin at the paper's
// corner, because Builder adds its own margin.
QPdfWriter* newWriter(QIODevice* device, QSizeF pageSize) {
  auto* writer = new QPdfWriter(device);
  writer->setResolution(static_cast<int>(kFontDpi));
  writer->setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
  writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  writer->setCreator(QStringLiteral("TALVORIN"));
  return writer;
}

// Sides in reading order; Typesetter::physical turns them into left or right for the document's
// direction.
enum class Side { start, centre, end };

// Lays texts out and measures them on the PDF writer (so that measures and painting agree).
class Typesetter {
 public:
  // The device is only pointed to, so it must outlive the Typesetter.
  Typesetter(QPaintDevice* device, QString family, bool rtl) : device_(device), family_(std::move(family)), rtl_(rtl) {}

  QFont font(double size, bool bold) const {
    QFont f(family_);
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    f.setKerning(true);
    return f;
  }

  // The text wrapped at `width`; its height.
  double height(const QString& text, double size, bool bold, double width) const {
    QTextLayout layout(prepared(text), font(size, bold), device_);
    layout.setTextOption(option(Qt::AlignLeft));
    return run(layout, width);
  }

  // The width of its widest line, unwrapped.
  double naturalWidth(const QString& text, double size, bool bold) const {
    QTextLayout layout(prepared(text), font(size, bold), device_);
    layout.setTextOption(option(Qt::AlignLeft));
    // The width is far beyond that of a page, so lines end only where the text itself has a line
    // break.
    run(layout, 1e6);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
  }

  Qt::Alignment physical(Side side) const {
    switch (side) {
      case Side::start:
        return rtl_ ? Qt::AlignRight : Qt::AlignLeft;
      case Side::end:
        return rtl_ ? Qt::AlignLeft : Qt::AlignRight;
      case Side::centre:
        break;
    }
    return Qt::AlignHCenter;
  }

  void draw(QPainter& painter, const Text& t) const {
    QTextLayout layout(prepared(t.text), font(t.size, t.bold), device_);
    layout.setTextOption(option(t.align));
    run(layout, t.rect.width());
    layout.draw(&painter, t.rect.topLeft());
  }

  bool rtl() const { return rtl_; }

 private:
  static QString prepared(QString text) {
    // QTextLayout breaks a line at the Unicode line separator, not at a newline character.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
  }

  QTextOption option(Qt::Alignment align) const {
    QTextOption o(align);
    o.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    // A word too long for its column is broken inside the word rather than running over the next
    // column.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
  }

  // Creates the lines one below the other from y = 0 and returns the sum of their heights. The
  // lines stay in the layout, which is why draw can paint it straight afterwards.
  static double run(QTextLayout& layout, double width) {
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // A column can shrink to 0 on a narrow page, and its text width is then 0 - 10 = -10; the
      // floor of 1 keeps the line width positive.
      line.setLineWidth(std::max(width, 1.0));
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    return y;
  }

  QPaintDevice* device_;
  QString family_;
  bool rtl_;
};

// One cell of a row: its text and where it sits in its column.
struct Cell {
  QString text;
  Side side;
  bool bold;
  double size;
};

// Holds the data by reference, so the DocData must outlive it. y_ is the cursor shared by the
// layout steps: each body step starts where the one before left it, and a step that finds no room
// above limit_ opens a page and goes on from its top.
class Builder {
 public:
  Builder(const DocData& data, QSizeF pageSize, QPaintDevice* device)
      : data_(data), type_(device, fontFamily(), data.rtl) {
    out_.sizes = sizesFor(pageSize.width());
    out_.pageSize = pageSize;
    s_ = out_.sizes;
    width_ = pageSize.width() - 2 * s_.margin;
    top_ = s_.margin;
    bottom_ = pageSize.height() - s_.margin;
    // Columns in reading order: designation (what is left), quantity, then unit price and
    // amount when the document has prices.
    const double fixed = s_.qtyWidth + (data_.withPrices() ? s_.unitPriceWidth + s_.amountWidth : 0);
    // On A4 with prices the body is 595.28 - 2 × 34 = 527.28 wide and the fixed columns take 55 +
    // 80 + 90 = 225, which leaves 302.28. The lower bound keeps the column from going negative on
    // a very narrow page.
    columns_.push_back(std::max(width_ - fixed, 0.0));
    columns_.push_back(s_.qtyWidth);
    if (data_.withPrices()) {
      columns_.push_back(s_.unitPriceWidth);
      columns_.push_back(s_.amountWidth);
    }
  }

  Layout run() {
    // The page numbers take room in the footer only when there are several pages.
    lay(false);
    // The number of pages is known only after a first pass, and making room for page numbers
    // lowers the body limit, so everything is laid out again from the start.
    if (out_.pages.size() > 1) lay(true);
    return out_;
  }

 private:
  // Positions are kept in reading order (x from the start side) and mirrored when placed.
  QRectF place(double x, double y, double w, double h) const {
    // For example, right to left on A4, a 300 wide box at x = 227.28 gets left = 34 + 527.28 -
    // 227.28 - 300 = 34, the left margin.
    const double left = type_.rtl() ? s_.margin + width_ - x - w : s_.margin + x;
    return QRectF(left, y, w, h);
  }

  Page& page() { return out_.pages.back(); }

  // The page opened here becomes the one that text, panel and hRule write to, so whatever belongs
  // to the page before must be stored first.
  void newPage() {
    out_.pages.emplace_back();
    y_ = top_;
  }

  // A negative h means "measure it here". Callers that have already measured the text pass its
  // height; the others read it back from the last stored rect to move the cursor. The rect's width
  // is also the wrapping width when the text is painted.
  void text(double x, double y, double w, const QString& t, double size, bool bold, Side side, double h = -1) {
    if (h < 0) h = type_.height(t, size, bold, w);
    page().texts.push_back({place(x, y, w, h), t, size, bold, type_.physical(side)});
  }

  void panel(double x, double y, double w, double h) { page().panels.push_back(place(x, y, w, h)); }

  void hRule(double x, double y, double w) {
    const QRectF r = place(x, y, w, 0);
    page().rules.push_back(QLineF(r.left(), y, r.right(), y));
  }

  // The leading edge of a column in reading order, as an x on the page.
  double columnEdge(double x) const { return type_.rtl() ? s_.margin + width_ - x : s_.margin + x; }

  // The sizes and the gap of 6 must match those in footers, which draws into the room reserved
  // here. Any one-line sample serves for the page number, since only its height counts. Without
  // notes or numbers nothing is reserved.
  double footerHeight(bool pageNumbers) const {
    double h = 0;
    if (!data_.notes.isEmpty()) h += type_.height(data_.notes, s_.base - 1, false, width_);
    if (pageNumbers) h += type_.height(QStringLiteral("0 / 0"), s_.base - 2, false, width_);
    return h > 0 ? h + 6 : 0;
  }

  // May run twice on the same Builder, so it first clears the results of the earlier pass. limit_
  // has to be set before the body steps, which compare against it, and footers comes last because
  // it needs the final page count.
  void lay(bool pageNumbers) {
    out_.pages.clear();
    out_.fillerHeight = 0;
    out_.columnRules.clear();
    out_.taxBox.reset();
    out_.totalBox.reset();
    out_.dateLine.reset();
    limit_ = bottom_ - footerHeight(pageNumbers);
    newPage();
    header();
    table();
    taxBox();
    totalBox();
    footers(pageNumbers);
  }

  void header() {
    const double base = s_.base;
    text(0, y_, width_, data_.shopName, base + 5, true, Side::start);
    y_ += page().texts.back().rect.height();
    for (const QString& line : data_.shopLines) {
      text(0, y_, width_, line, base - 0.5, false, Side::start);
      y_ += page().texts.back().rect.height();
    }
    y_ += s_.underShop;

    // The two boxes share the body width less the gap: on A4, (527.28 - 20) / 2 = 253.64 each.
    const double boxWidth = (width_ - s_.titlePartyGap) / 2;
    // The title box.
    const QString title = data_.title + QLatin1Char(' ') + data_.numberPrefix + QLatin1Char(' ') + data_.number;
    // The title is measured at the box width less 10 of padding on both sides, and the box adds 7
    // above and 7 below, hence the 20 and the 14.
    const double titleHeight = type_.height(title, base + 3, true, boxWidth - 20);
    panel(0, y_, boxWidth, titleHeight + 14);
    text(10, y_ + 7, boxWidth - 20, title, base + 3, true, Side::centre, titleHeight);
    // The party box, drawn even when empty.
    const double partyX = boxWidth + s_.titlePartyGap;
    const double inner = boxWidth - 16;
    double partyY = y_ + 8;
    if (data_.partyTitle) {
      text(partyX + 8, partyY, inner, *data_.partyTitle, base - 1, false, Side::start);
      partyY += page().texts.back().rect.height();
    }
    // The first party line is bold, the others are not.
    for (qsizetype i = 0; i < data_.partyLines.size(); ++i) {
      text(partyX + 8, partyY, inner, data_.partyLines[i], base, i == 0, Side::start);
      partyY += page().texts.back().rect.height();
    }
    // partyY is now below the last text, so adding 8 repeats the padding of the top. An empty box
    // keeps the minimum height.
    const double partyHeight = std::max(s_.partyMinHeight, partyY + 8 - y_);
    panel(partyX, y_, boxWidth, partyHeight);
    // The boxes keep their own heights, and the cursor passes the taller one.
    y_ += std::max(titleHeight + 14, partyHeight);

    y_ += 6;
    text(0, y_, width_, data_.dateLine, base, true, Side::end);
    // Must be read before another text is added, since it takes the last text stored.
    out_.dateLine = page().texts.back().rect;
    y_ += page().texts.back().rect.height();
    y_ += 4;
  }

  // The cells of one row in reading order, and its height.
  double rowHeight(const std::vector<Cell>& cells) const {
    // The tallest cell decides the height. The 10 is 5 of padding on both sides, as in rowTexts,
    // and the 4 is vertical room. The cells must not outnumber columns_.
    double h = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      h = std::max(h, type_.height(cells[i].text, cells[i].size, cells[i].bold, columns_[i] - 10) + 4);
    }
    return h;
  }

  void rowTexts(const std::vector<Cell>& cells, double y, double h) {
    double x = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const double w = columns_[i] - 10;
      const double th = type_.height(cells[i].text, cells[i].size, cells[i].bold, w);
      // Cells are centred on each other vertically.
      text(x + 5, y + (h - th) / 2, w, cells[i].text, cells[i].size, cells[i].bold, cells[i].side, th);
      x += columns_[i];
    }
  }

  std::vector<Cell> headingCells() const {
    const DocHeadings& h = data_.headings;
    std::vector<Cell> cells{{h.name, Side::centre, true, s_.base}, {h.qty, Side::centre, true, s_.base}};
    if (data_.withPrices()) {
      cells.push_back({h.unitPrice, Side::centre, true, s_.base});
      cells.push_back({h.amount, Side::centre, true, s_.base});
    }
    return cells;
  }

  // In a table with prices, a row without a unit price or an amount gets empty cells, so its cells
  // still line up with columns_.
  std::vector<Cell> bodyCells(const DocLineRow& row) const {
    std::vector<Cell> cells{{row.name, Side::start, false, s_.base}, {row.qty, Side::end, false, s_.base}};
    if (data_.withPrices()) {
      cells.push_back({row.unitPrice.value_or(QString()), Side::end, false, s_.base});
      cells.push_back({row.amount.value_or(QString()), Side::end, false, s_.base});
    }
    return cells;
  }

  // One box of the table on the current page: the heading row, then rows [first, last), then
  // the closing space; its rules.
  void closeSegment(double top, double headingHeight, double bottom, bool firstPage) {
    // Adds to the current page, so a segment has to be closed before newPage is called.
    panel(0, top, width_, bottom - top);
    hRule(0, top + headingHeight, width_);
    double x = 0;
    std::vector<double> edges;
    // Stops before the last column: the outer edges belong to the panel, so four columns give
    // three rules and two columns give one.
    for (std::size_t i = 0; i + 1 < columns_.size(); ++i) {
      x += columns_[i];
      edges.push_back(columnEdge(x));
    }
    for (double edge : edges) {
      // Behind the heading row and, separately, behind the body.
      page().rules.push_back(QLineF(edge, top, edge, top + headingHeight));
      page().rules.push_back(QLineF(edge, top + headingHeight, edge, bottom));
    }
    // The Layout records only the table's box on the first page; later segments are just drawn.
    if (firstPage) {
      out_.tableBox = place(0, top, width_, bottom - top);
      out_.headingBottom = top + headingHeight;
      out_.columnRules = edges;
    }
  }

  void table() {
    const std::vector<Cell> heading = headingCells();
    const double headingHeight = rowHeight(heading);
    std::vector<std::vector<Cell>> rows;
    std::vector<double> heights;
    // All heights are measured beforehand, so a page break can be decided before a row is placed.
    for (const DocLineRow& r : data_.rows) {
      rows.push_back(bodyCells(r));
      heights.push_back(rowHeight(rows.back()));
    }
    // A heading row is never left alone at the foot of a page.
    const double firstNeed = headingHeight + (heights.empty() ? 0 : heights.front());
    // At the top of a page a new one would give no more room and would leave a blank page behind,
    // so the table then starts where it is.
    if (y_ + firstNeed > limit_ && y_ > top_) newPage();
    // False when the table has already been moved to a second page.
    bool firstPage = out_.pages.size() == 1;
    double top = y_;
    rowTexts(heading, y_, headingHeight);
    y_ += headingHeight;
    bool rowsOnSegment = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The first row under a heading is placed even if it is too tall for the page; breaking
      // there would leave a heading with no row below it.
      if (y_ + heights[i] > limit_ && rowsOnSegment) {
        // The table goes on over the next page, under its heading row again.
        closeSegment(top, headingHeight, y_, firstPage);
        newPage();
        firstPage = false;
        top = y_;
        rowTexts(heading, y_, headingHeight);
        y_ += headingHeight;
      }
      rowTexts(rows[i], y_, heights[i]);
      y_ += heights[i];
      rowsOnSegment = true;
    }
    if (static_cast<int>(rows.size()) < s_.minRows) {
      // Each missing row counts as 1.6 times the base size: on A4 with 5 rows, (22 - 5) × 10 × 1.6
      // = 272. The rows are those of the whole document, not of the current page. If the rows have
      // already passed the limit, the filler is 0.
      const double wanted = (s_.minRows - static_cast<double>(rows.size())) * s_.base * 1.6;
      // A short table keeps about the height of a full one, as far as the page allows.
      const double filler = std::clamp(limit_ - y_, 0.0, wanted);
      out_.fillerHeight = filler;
      y_ += filler;
    }
    closeSegment(top, headingHeight, y_, firstPage);
  }

  void taxBox() {
    if (data_.taxRows.empty() || !data_.taxHead) return;
    const double cellWidth = s_.taxBoxWidth / 4;
    const double size = s_.base - 0.5;
    // The cells are shown as rate, ht, tax, ttc, which is not the order of the fields in
    // DocTaxRow.
    auto cellsOf = [&](const DocTaxRow& r, bool bold) {
      return std::vector<Cell>{{r.rate, Side::centre, bold, size},
                               {r.ht, Side::centre, bold, size},
                               {r.tax, Side::centre, bold, size},
                               {r.ttc, Side::centre, bold, size}};
    };
    std::vector<std::vector<Cell>> rows{cellsOf(*data_.taxHead, true)};
    for (std::size_t i = 0; i < data_.taxRows.size(); ++i) {
      rows.push_back(cellsOf(data_.taxRows[i], i + 1 == data_.taxRows.size()));
    }
    std::vector<double> heights;
    double total = 0;
    for (const auto& cells : rows) {
      double h = 0;
      // Measured at the cell width less 6 of padding on both sides, which must agree with the
      // width used when the texts are placed below. On A4 that is 300 / 4 - 12 = 63.
      for (const Cell& c : cells) h = std::max(h, type_.height(c.text, c.size, c.bold, cellWidth - 12) + 4);
      heights.push_back(h);
      total += h;
    }
    y_ += 6;
    // The box is not split: if it does not fit as a whole it moves to the next page, where it
    // starts at the top without the gap.
    if (y_ + total > limit_) newPage();
    // The box ends at the end side of the body, which place turns into the left side for
    // right-to-left documents.
    const double x = width_ - s_.taxBoxWidth;
    const double top = y_;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const Cell& cell = rows[r][c];
        const double th = type_.height(cell.text, cell.size, cell.bold, cellWidth - 12);
        text(x + c * cellWidth + 6, y_ + (heights[r] - th) / 2, cellWidth - 12, cell.text, cell.size, cell.bold,
             cell.side, th);
      }
      y_ += heights[r];
      if (r == 0) hRule(x, y_, s_.taxBoxWidth);
    }
    // The height is known only once the rows have moved the cursor. Adding the frame after its
    // texts is harmless, because paint draws panels before texts.
    panel(x, top, s_.taxBoxWidth, y_ - top);
    out_.taxBox = place(x, top, s_.taxBoxWidth, y_ - top);
  }

  void totalBox() {
    if (!data_.total) return;
    const QString& label = data_.headings.total;
    // The extra unit is slack, so that a text laid out at its own natural width does not wrap
    // through rounding.
    const double labelWidth = type_.naturalWidth(label, s_.base, true) + 1;
    const double amountWidth = type_.naturalWidth(*data_.total, s_.base + 2, true) + 1;
    const double labelHeight = type_.height(label, s_.base, true, labelWidth);
    const double amountHeight = type_.height(*data_.total, s_.base + 2, true, amountWidth);
    const double inner = std::max(labelHeight, amountHeight);
    // The width is 12 of padding, the label, a gap of 24, the amount and 12 of padding, held to
    // the body width.
    const double w = std::min(24 + labelWidth + 24 + amountWidth, width_);
    const double h = inner + 10;
    y_ += 6;
    if (y_ + h > limit_) newPage();
    const double x = width_ - w;
    text(x + 12, y_ + 5 + (inner - labelHeight) / 2, labelWidth, label, s_.base, true, Side::start, labelHeight);
    text(x + 12 + labelWidth + 24, y_ + 5 + (inner - amountHeight) / 2, amountWidth, *data_.total, s_.base + 2, true,
         Side::start, amountHeight);
    panel(x, y_, w, h);
    out_.totalBox = place(x, y_, w, h);
    y_ += h;
  }

  // Writes straight into every page instead of going through text, which only reaches the last
  // one. The footer starts 6 below limit_, the gap that footerHeight counted.
  void footers(bool pageNumbers) {
    const int count = static_cast<int>(out_.pages.size());
    const bool numbered = pageNumbers && count > 1;
    for (int i = 0; i < count; ++i) {
      Page& p = out_.pages[i];
      double y = limit_ + 6;
      if (!data_.notes.isEmpty()) {
        const double h = type_.height(data_.notes, s_.base - 1, false, width_);
        p.texts.push_back({place(0, y, width_, h), data_.notes, s_.base - 1, false, Qt::AlignHCenter});
        y += h;
      }
      if (numbered) {
        const QString n = QStringLiteral("%1 / %2").arg(i + 1).arg(count);
        const double h = type_.height(n, s_.base - 2, false, width_);
        p.texts.push_back({place(0, y, width_, h), n, s_.base - 2, false, Qt::AlignHCenter});
      }
    }
  }

  const DocData& data_;
  Typesetter type_;
  Layout out_;
  Sizes s_{};
  double width_ = 0;
  double top_ = 0;
  double bottom_ = 0;
  // The lowest y the body may reach on a page; the footer's room lies below it.
  double limit_ = 0;
  // The y at which the next piece of the body goes on the current page.
  double y_ = 0;
  // Column widths in reading order, two or four of them; headingCells and bodyCells must give as
  // many cells.
  std::vector<double> columns_;
};

void paint(QPdfWriter& writer, const Layout& layout, const Typesetter& type) {
  QPainter painter(&writer);
  if (!painter.isActive()) throw std::runtime_error("the PDF writer does not start");
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(kLineColour, kLineWidth);
  for (std::size_t i = 0; i < layout.pages.size(); ++i) {
    // The writer already has its first page when painting starts, so a page is added only before
    // the later ones.
    if (i > 0) writer.newPage();
    const Page& page = layout.pages[i];
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QLineF& rule : page.rules) painter.drawLine(rule);
    for (const QRectF& box : page.panels) painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    // Texts take the painter's pen colour, so the grey used for the lines is replaced here and set
    // again for the next page.
    painter.setPen(Qt::black);
    for (const Text& t : page.texts) type.draw(painter, t);
  }
  painter.end();
}

}  // namespace

// Only the width decides, and exactly 450 gets the full set. The values are matched to the fields
// of Sizes by position, so a field added or moved there must be changed in both lists.
Sizes sizesFor(double pageWidth) {
  if (pageWidth < 450) return {8.5, 22, 8, 10, 46, 42, 60, 68, 14, 230};
  return {10, 34, 14, 20, 60, 55, 80, 90, 22, 300};
}

QString fontFamily() {
  static QString family;
  if (!family.isEmpty()) return family;
  // Kept apart from the cached name until both faces are registered: if one of them throws, family
  // stays empty and the next call tries again.
  QString found;
  for (const char* file : {":/talvorin/printing/fonts/IBMPlexSansArabic-Regular.ttf",
                           ":/talvorin/printing/fonts/IBMPlexSansArabic-SemiBold.ttf"}) {
    QFile face(QString::fromLatin1(file));
    if (!face.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("cannot read the font ") + file);
    const int id = QFontDatabase::addApplicationFontFromData(face.readAll());
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) throw std::runtime_error(std::string("cannot use the font ") + file);
    if (found.isEmpty()) found = families.first();
  }
  family = found;
  return family;
}

Layout layout(const DocData& data, QSizeF pageSize) {
  // The bytes written here are thrown away; the writer is needed only as the device on which texts
  // are measured, set up as in buildNow so that both give the same layout.
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  std::unique_ptr<QPdfWriter> writer(newWriter(&sink, pageSize));
  return Builder(data, pageSize, writer.get()).run();
}

QByteArray buildNow(const DocData& data, QSizeF pageSize) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // One writer both measures and paints. The inner block destroys it before the bytes are
    // returned, while the buffer it writes to still exists.
    std::unique_ptr<QPdfWriter> writer(newWriter(&buffer, pageSize));
    const Layout laid = Builder(data, pageSize, writer.get()).run();
    paint(*writer, laid, Typesetter(writer.get(), fontFamily(), data.rtl));
  }
  return pdf;
}

// There is no suspension point inside, so the whole document is built in one go on the thread that
// runs the coroutine. The data is taken by value, so it lives in the coroutine's frame and not
// with the caller.
QCoro::Task<QByteArray> build(DocData data, QSizeF pageSize) { co_return buildNow(data, pageSize); }

}  // namespace DocumentPdf
