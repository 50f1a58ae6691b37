#include "features/kds/domain/kds_models.h"

#include <array>
#include <cmath>
#include <limits>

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

}  // namespace

KdsTicket KdsTicket::of(const KitchenTicket& row) {
  KdsTicket ticket{row, {}};
  const QByteArray text = row.items.toUtf8();
  ItemsReader reader;
  if (!Json::sax_parse(text.begin(), text.end(), &reader) || !reader.read()) return ticket;
  ticket.items = std::move(reader.items);
  return ticket;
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
