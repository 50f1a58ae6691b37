/*
 * Builds message texts from constant pieces and keeps the web site address that some of them hold.
 * The address and the finished texts containing it live in one shared state behind one mutex.
 * Changing the address empties the store of texts, and each is built again when next read.
 */
#include "l10n/catalogue_data.h"

#include <mutex>
#include <unordered_map>

#include "l10n/site_address.h"

#ifndef TALVORIN_SITE
#error "TALVORIN_SITE (the web site address) is set by l10n/CMakeLists.txt"
#endif

namespace l10n {
namespace {

struct SiteState {
  std::mutex mutex;
  QString address = QStringLiteral(TALVORIN_SITE);
  // The assembled texts that hold the address, by their piece list.
  std::unordered_map<const PieceList*, QString> texts;
};

SiteState& siteState() {
  static SiteState state;
  return state;
}

// Measures first and then fills, so the text is allocated once. Each parameter piece indexes args,
// and Q_ASSERT checks that only in debug builds.
QString assembleWithSite(const PieceList& list, const QStringView* args, qsizetype argCount, QStringView site) {
  const Piece* const end = list.pieces + list.count;
  qsizetype size = 0;
  for (const Piece* p = list.pieces; p != end; ++p) {
    if (p->param == Piece::kLiteral) {
      size += p->size;
    } else if (p->param == Piece::kSite) {
      size += site.size();
    } else {
      Q_ASSERT(p->param < argCount);
      size += args[p->param].size();
    }
  }
  // A form without parameters (the "1 produit" of a plural message) needs no copy.
  if (list.count == 1 && list.pieces->param == Piece::kLiteral) return staticText(list.pieces->text, size);
  QString text;
  text.reserve(size);
  for (const Piece* p = list.pieces; p != end; ++p) {
    if (p->param == Piece::kLiteral) {
      text.append(QStringView(p->text, p->size));
    } else if (p->param == Piece::kSite) {
      text.append(site);
    } else {
      text.append(args[p->param]);
    }
  }
  return text;
}

}  // namespace

// The address, and with it the lock, is fetched only if a piece needs it. The temporary string
// lives until the call returns, so the view of it stays valid.
QString assemble(const PieceList& list, const QStringView* args, qsizetype argCount) {
  for (const Piece* p = list.pieces; p != list.pieces + list.count; ++p) {
    if (p->param == Piece::kSite) return assembleWithSite(list, args, argCount, siteAddress());
  }
  return assembleWithSite(list, args, argCount, {});
}

// Texts are kept by the address of their list, so the list must stay in place. The stored address
// is read directly: siteAddress() would lock the same non-recursive mutex again.
QString siteText(const PieceList& list) {
  SiteState& state = siteState();
  const std::lock_guard lock(state.mutex);
  auto found = state.texts.find(&list);
  if (found == state.texts.end()) {
    found = state.texts.emplace(&list, assembleWithSite(list, nullptr, 0, state.address)).first;
  }
  return found->second;
}

QString siteAddress() {
  SiteState& state = siteState();
  const std::lock_guard lock(state.mutex);
  return state.address;
}

void setSiteAddress(const QString& address) {
  SiteState& state = siteState();
  const std::lock_guard lock(state.mutex);
  state.address = address;
  state.texts.clear();
}

}  // namespace l10n
