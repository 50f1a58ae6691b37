#include "features/kds/domain/kds_models.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/json/json.h"
#include "l10n/app_localizations.h"

namespace {

// Reads the items straight from the parser's events: a display reads every open ticket after
// each change, and building a JSON tree of each list only to copy it out cost most of a read.
// Same reading as a tree would give: the whole text must be JSON (else no items), an object's
// key given twice keeps its last value, a null counts as absent, and keys or values nested
// deeper than an item are passed over.
class ItemsReader {
 public:
  using Number = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;
  using String = Json::string_t;

  std::vector<KdsItem> items;

  bool null() { return value(Kind::null); }
  bool boolean(bool) { return value(Kind::other); }
  bool number_integer(Number v) {
    if (atItemValue() && key_ == Key::q) item_.qtyMilli = qint64(v);
    return value(Kind::number);
  }
  bool number_unsigned(Unsigned v) {
    if (atItemValue() && key_ == Key::q) {
      if (v > Unsigned(std::numeric_limits<qint64>::max())) return value(Kind::other);
      item_.qtyMilli = qint64(v);
    }
    return value(Kind::number);
  }
  bool number_float(Float v, const String&) {
    if (atItemValue() && key_ == Key::q) {
      if (!std::isfinite(v) || std::fabs(v) > 9.0e15) return value(Kind::other);
      item_.qtyMilli = qint64(std::trunc(v));
    }
    return value(Kind::number);
  }
  bool string(String& v) {
    if (atItemValue() && key_ != Key::q && key_ != Key::other) texts_[size_t(key_)] = QString::fromStdString(v);
    return value(Kind::string);
  }
  bool binary(Json::binary_t&) { return value(Kind::other); }
  bool start_object(std::size_t) {
    if (depth_ == 1) {
      if (!stopped_) startItem();
    } else if (atItemValue()) {
      value(Kind::other);
    } else if (depth_ == 0) {
      notArray_ = true;
    }
    ++depth_;
    return true;
  }
  bool key(String& k) {
    if (depth_ == 2)
      key_ = k == "n" ? Key::n : k == "q" ? Key::q : k == "c" ? Key::c : k == "note" ? Key::note : Key::other;
    return true;
  }
  bool end_object() {
    --depth_;
    if (depth_ == 1 && !stopped_) finishItem();
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 1) {
      stopped_ = true;  // an element that is not an object
    } else if (atItemValue()) {
      value(Kind::other);
    }
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    failed_ = true;
    return false;
  }

  // False when the text was not one JSON array.
  bool read() const { return !failed_ && !notArray_; }

 private:
  enum class Kind { null, number, string, other };
  // The keys read, in the order of the arrays below; other keys are passed over.
  enum class Key { n, q, c, note, other };
  static constexpr size_t kKeys = 4;

  bool atItemValue() const { return depth_ == 2 && !stopped_; }

  // A scalar at the top level or as an element stops or voids the reading; inside an item it
  // is the kind of the current key's value.
  bool value(Kind kind) {
    if (depth_ == 0) {
      notArray_ = true;
    } else if (depth_ == 1) {
      stopped_ = true;
    } else if (atItemValue() && key_ != Key::other) {
      kinds_[size_t(key_)] = kind;
    }
    return true;
  }

  void startItem() {
    item_ = KdsItem{};
    kinds_.fill(Kind::null);
  }

  Kind kindOf(Key key) const { return kinds_[size_t(key)]; }
  // The key's text when its last value was one.
  std::optional<QString> textOf(Key key) const {
    return kindOf(key) == Kind::string ? std::optional<QString>(texts_[size_t(key)]) : std::nullopt;
  }

  void finishItem() {
    auto textOk = [this](Key key) { return kindOf(key) == Kind::null || kindOf(key) == Kind::string; };
    if (!textOk(Key::n) || !textOk(Key::c) || !textOk(Key::note) ||
        (kindOf(Key::q) != Kind::null && kindOf(Key::q) != Kind::number)) {
      stopped_ = true;
      return;
    }
    item_.name = textOf(Key::n).value_or(QString());
    item_.categoryId = textOf(Key::c);
    item_.note = textOf(Key::note);
    if (kindOf(Key::q) == Kind::null) item_.qtyMilli = 0;
    items.push_back(std::move(item_));
  }

  int depth_ = 0;
  Key key_ = Key::other;
  bool stopped_ = false;
  bool failed_ = false;
  bool notArray_ = false;
  KdsItem item_;
  // Each key's last value's kind, to judge the item once it is whole, and its last text.
  std::array<Kind, kKeys> kinds_{};
  std::array<QString, kKeys> texts_{};
};

// The items in the one form that encodeItems writes (and any spacing, key order or escapes),
// read straight from the stored text: each change of the display reads every open ticket, and
// the full reader's way through UTF-8 and the parser's own strings cost most of that read.
// Anything else (another key, a key given twice, a value of another kind, a fraction, text
// that is not JSON) gives nullopt, and the full reader decides.
class ItemsScanner {
 public:
  explicit ItemsScanner(QStringView text) : p_(text.utf16()), end_(p_ + text.size()) {}

  std::optional<std::vector<KdsItem>> scan() {
    std::vector<KdsItem> items;
    items.reserve(8);
    space();
    if (!take(u'[')) return std::nullopt;
    space();
    if (!take(u']')) {
      for (;;) {
        if (!item(items)) return std::nullopt;
        space();
        if (take(u']')) break;
        if (!take(u',')) return std::nullopt;
        space();
      }
    }
    space();
    if (p_ != end_) return std::nullopt;
    return items;
  }

 private:
  void space() {
    while (p_ != end_ && (*p_ == u' ' || *p_ == u'\n' || *p_ == u'\r' || *p_ == u'\t')) ++p_;
  }
  bool take(char16_t c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool item(std::vector<KdsItem>& items) {
    if (!take(u'{')) return false;
    KdsItem item;
    unsigned seen = 0;
    space();
    if (!take(u'}')) {
      for (;;) {
        const unsigned bit = key();
        space();
        if (!take(u':')) return false;
        space();
        if (bit == 0 || (seen & bit) != 0) return false;
        seen |= bit;
        if (!value(bit, item)) return false;
        space();
        if (take(u'}')) break;
        if (!take(u',')) return false;
        space();
      }
    }
    items.push_back(std::move(item));
    return true;
  }

  // The bit of a known key read in place; 0 for another key or one written with escapes.
  unsigned key() {
    if (!take(u'"')) return 0;
    const char16_t* start = p_;
    while (p_ != end_ && *p_ != u'"' && *p_ != u'\\') ++p_;
    if (p_ == end_ || *p_ != u'"') return 0;
    const qsizetype size = p_ - start;
    ++p_;
    if (size == 1) return start[0] == u'n' ? 1u : start[0] == u'q' ? 2u : start[0] == u'c' ? 4u : 0u;
    return size == 4 && QStringView(start, 4) == u"note" ? 8u : 0u;
  }

  bool value(unsigned bit, KdsItem& item) {
    if (end_ - p_ >= 4 && p_[0] == u'n' && p_[1] == u'u' && p_[2] == u'l' && p_[3] == u'l') {
      p_ += 4;
      return true;  // a null is absent
    }
    if (bit == 2u) return integer(item.qtyMilli);
    QString text;
    if (!string(text)) return false;
    if (bit == 1u) {
      item.name = std::move(text);
    } else if (bit == 4u) {
      // A ticket's lines mostly share a few categories: they share one copy of each.
      if (text == lastCategory_) {
        item.categoryId = lastCategory_;
      } else {
        lastCategory_ = text;
        item.categoryId = std::move(text);
      }
    } else {
      item.note = std::move(text);
    }
    return true;
  }

  // A whole number of at most 18 digits: no fraction, exponent or leading zero.
  bool integer(qint64& out) {
    const bool negative = take(u'-');
    const char16_t* start = p_;
    qint64 v = 0;
    while (p_ != end_ && *p_ >= u'0' && *p_ <= u'9') v = v * 10 + (*p_++ - u'0');
    const qsizetype digits = p_ - start;
    if (digits == 0 || digits > 18 || (digits > 1 && *start == u'0')) return false;
    if (p_ != end_ && (*p_ == u'.' || *p_ == u'e' || *p_ == u'E')) return false;
    out = negative ? -v : v;
    return true;
  }

  bool string(QString& out) {
    if (!take(u'"')) return false;
    const char16_t* run = p_;
    while (p_ != end_ && *p_ != u'"' && *p_ != u'\\' && *p_ >= 0x20) ++p_;
    if (p_ != end_ && *p_ == u'"') {
      out = QString(reinterpret_cast<const QChar*>(run), p_ - run);  // no escape: one copy
      ++p_;
      return true;
    }
    out = QString(reinterpret_cast<const QChar*>(run), p_ - run);
    while (p_ != end_) {
      const char16_t c = *p_++;
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        out.append(QChar(c));
        continue;
      }
      if (p_ == end_) return false;
      // The one-letter escapes, and what each stands for.
      static constexpr std::u16string_view kEscaped = u"\"\\/bfnrt";
      static constexpr std::u16string_view kMeant = u"\"\\/\b\f\n\r\t";
      const char16_t escape = *p_++;
      if (const size_t at = kEscaped.find(escape); at != std::u16string_view::npos) {
        out.append(QChar(kMeant[at]));
        continue;
      }
      if (escape != u'u') return false;
      char16_t unit = 0;
      if (!hex(unit)) return false;
      // A surrogate must come in a pair of escapes; the full reader judges those.
      if (unit >= 0xD800 && unit <= 0xDFFF) return false;
      out.append(QChar(unit));
    }
    return false;
  }

  bool hex(char16_t& out) {
    if (end_ - p_ < 4) return false;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char16_t c = *p_++;
      v <<= 4;
      if (c >= u'0' && c <= u'9') {
        v |= unsigned(c - u'0');
      } else if (c >= u'a' && c <= u'f') {
        v |= unsigned(c - u'a' + 10);
      } else if (c >= u'A' && c <= u'F') {
        v |= unsigned(c - u'A' + 10);
      } else {
        return false;
      }
    }
    out = char16_t(v);
    return true;
  }

  const char16_t* p_;
  const char16_t* end_;
  QString lastCategory_;
};

// The full reader, for texts outside the scanner's form.
Q_NEVER_INLINE std::vector<KdsItem> readItems(const QString& items) {
  const QByteArray text = items.toUtf8();
  ItemsReader reader;
  if (!Json::sax_parse(text.begin(), text.end(), &reader) || !reader.read()) return {};
  return std::move(reader.items);
}

}  // namespace

KdsTicket KdsTicket::of(KitchenTicket row) {
  std::optional<std::vector<KdsItem>> scanned = ItemsScanner(row.items).scan();
  std::vector<KdsItem> items = scanned ? std::move(*scanned) : readItems(row.items);
  return KdsTicket{std::move(row), std::move(items)};
}

QString KdsTicket::encodeItems(const std::vector<KdsItem>& items) {
  Json array = Json::array();
  for (const KdsItem& item : items) {
    Json object = Json::object();
    object["n"] = item.name;
    object["q"] = item.qtyMilli;
    if (item.categoryId) object["c"] = *item.categoryId;
    if (item.note && !item.note->isEmpty()) object["note"] = *item.note;
    array.push_back(std::move(object));
  }
  return writeJson(array);
}

KdsSettings KdsSettings::copyWith(std::optional<bool> enabled_, std::optional<bool> printToo_,
                                  std::optional<std::vector<KdsStep>> steps_) const {
  KdsSettings out = *this;
  if (enabled_) out.enabled = *enabled_;
  if (printToo_) out.printToo = *printToo_;
  if (steps_) out.steps = std::move(*steps_);
  return out;
}

QString KdsSettings::encode() const {
  Json object = Json::object();
  object["enabled"] = enabled;
  object["printToo"] = printToo;
  Json list = Json::array();
  for (const KdsStep& step : steps) {
    Json s = Json::object();
    s["id"] = step.id;
    s["name"] = step.name;
    s["board"] = step.board;
    list.push_back(std::move(s));
  }
  object["steps"] = std::move(list);
  return writeJson(object);
}

KdsSettings KdsSettings::decode(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  const std::optional<Json> parsed = parseJson(*text);
  if (!parsed || !parsed->is_object()) return {};
  const JsonField<bool> enabled = jsonBool(*parsed, "enabled");
  const JsonField<bool> printToo = jsonBool(*parsed, "printToo");
  const JsonField<Json> steps = jsonArray(*parsed, "steps");
  if (enabled.wrongType() || printToo.wrongType() || steps.wrongType()) return {};
  KdsSettings out;
  out.enabled = enabled.valueOr(false);
  out.printToo = printToo.valueOr(false);
  if (steps.present()) {
    for (const Json& element : steps.value) {
      if (!element.is_object()) return {};
      const JsonField<QString> id = jsonString(element, "id");
      const JsonField<QString> name = jsonString(element, "name");
      const JsonField<bool> board = jsonBool(element, "board");
      if (!id.present() || name.wrongType() || board.wrongType()) return {};
      out.steps.push_back(KdsStep{id.value, name.valueOr(QString()), board.valueOr(true)});
    }
  }
  return out;
}

std::vector<KdsStep> KdsSettings::defaultSteps(const AppLocalizations& messages) {
  return {KdsStep{QStringLiteral("s1"), messages.kdsStepReceived(), false},
          KdsStep{QStringLiteral("s2"), messages.kdsStepPreparing(), true},
          KdsStep{QStringLiteral("s3"), messages.kdsStepReady(), true}};
}

std::vector<KdsStep> kdsSteps(const KdsSettings& settings, const AppLocalizations& messages) {
  if (!settings.steps.empty()) return settings.steps;
  return KdsSettings::defaultSteps(messages);
}
