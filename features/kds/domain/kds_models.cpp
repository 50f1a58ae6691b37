#include "features/kds/domain/kds_models.h"

#include <cmath>

#include "core/json/json.h"
#include "l10n/app_localizations.h"

KdsTicket KdsTicket::of(const KitchenTicket& row) {
  KdsTicket ticket{row, {}};
  const std::optional<Json> parsed = parseJson(row.items);
  if (!parsed || !parsed->is_array()) return ticket;
  for (const Json& element : *parsed) {
    if (!element.is_object()) break;
    KdsItem item;
    const JsonField<QString> name = jsonString(element, "n");
    const JsonField<QString> category = jsonString(element, "c");
    const JsonField<QString> note = jsonString(element, "note");
    if (name.wrongType() || category.wrongType() || note.wrongType()) break;
    item.name = name.valueOr(QString());
    if (category.present()) item.categoryId = category.value;
    if (note.present()) item.note = note.value;
    const auto q = element.find("q");
    if (q != element.end() && !q->is_null()) {
      if (!q->is_number()) break;
      if (q->is_number_float()) {
        const double value = q->get<double>();
        if (!std::isfinite(value) || std::fabs(value) > 9.0e15) break;
        item.qtyMilli = qint64(std::trunc(value));
      } else if (const std::optional<qint64> whole = jsonAsInt(*q)) {
        item.qtyMilli = *whole;
      } else {
        break;
      }
    }
    ticket.items.push_back(std::move(item));
  }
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
