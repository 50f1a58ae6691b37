/*
 * Keeps the navigation state as a stack of top entries, some of them frames with a page stack of
 * their own, plus one history per home section. Both go() and push() lead to open(), which applies
 * the sign-in redirects, matches the result, rearranges the stacks by the route's place and emits
 * changed(). The page lists for the views are rebuilt from these stacks on request. The sign-in
 * state is read only while redirecting, so refresh() has to be called after it changes.
 */
#include "core/router/router.h"

#include "core/router/auth_redirect.h"

namespace {

// Lives until the program ends because matches keep a pointer to it. It is not in the route table,
// so matchRoute() never returns it.
const RouteDef& notFoundRoute() {
  static const RouteDef route{QStringLiteral("*"),
                              QStringLiteral("NotFoundPage"),
                              {},
                              RouteTransition::default_,
                              RoutePlace::top,
                              -1,
                              [](const RouteMatch& m) {
                                return QVariantMap{{QStringLiteral("path"), m.path}};
                              }};
  return route;
}

// A marker without a route: it stands in a frame's stack for the sections, whose own pages live in
// sections_.
RouteMatch homeShell() {
  RouteMatch m;
  m.path = QStringLiteral("HomeShell");
  return m;
}

QString transitionName(RouteTransition t) {
  switch (t) {
    case RouteTransition::none:
      return QStringLiteral("none");
    case RouteTransition::fade:
      return QStringLiteral("fade");
    case RouteTransition::default_:
      break;
  }
  return QStringLiteral("default");
}

QString gateKindName(GateKind k) {
  switch (k) {
    case GateKind::permission:
      return QStringLiteral("permission");
    case GateKind::accessWall:
      return QStringLiteral("accessWall");
    case GateKind::register_:
      return QStringLiteral("register");
    case GateKind::none:
      break;
  }
  return QStringLiteral("none");
}

// index is the page's position in its own stack and becomes part of the key, so equal locations at
// two depths stay distinct. Entries without a route carry no path, arguments or gate.
QVariantMap pageMap(const RouteMatch& m, int index) {
  QVariantMap out;
  if (m.route == nullptr) {
    // The desktop frame in the top stack, or the home shell inside the frame.
    const bool shell = isHomeShell(m);
    out.insert(QStringLiteral("page"), shell ? QStringLiteral("HomeShell") : QStringLiteral("DesktopFrame"));
    out.insert(QStringLiteral("key"), out.value(QStringLiteral("page")));
    out.insert(QStringLiteral("frame"), !shell);
    out.insert(QStringLiteral("transition"), QStringLiteral("fade"));
    return out;
  }
  out.insert(QStringLiteral("page"), m.route->page);
  out.insert(QStringLiteral("path"), m.path);
  // A page is itself by its place in the stack and its location: another id, or another
  // query ("/sale/s1?done=1" after "/sale/s1"), is another page.
  QString key = QStringLiteral("%1:%2").arg(index).arg(m.path);
  // The map iterates in key order, so "?a=1&b=2" and "?b=2&a=1" give the same key. At index 1,
  // "/sale/s1?done=1" becomes "1:/sale/s1?done=1".
  for (auto it = m.query.cbegin(); it != m.query.cend(); ++it)
    key += (it == m.query.cbegin() ? QLatin1Char('?') : QLatin1Char('&')) + it.key() + QLatin1Char('=') + it.value();
  out.insert(QStringLiteral("key"), key);
  out.insert(QStringLiteral("transition"), transitionName(m.route->transition));
  out.insert(QStringLiteral("arguments"), m.arguments);
  out.insert(QStringLiteral("frame"), false);
  out.insert(QStringLiteral("gate"),
             QVariantMap{{QStringLiteral("kind"), gateKindName(m.route->gate.kind)},
                         {QStringLiteral("permission"), m.route->gate.permission},
                         {QStringLiteral("withdrawnWhileHidden"), m.route->gate.withdrawnWhileHidden}});
  return out;
}

QVariantList framePageMaps(const std::vector<RouteMatch>& pages) {
  QVariantList out;
  for (size_t i = 0; i < pages.size(); ++i) out.append(pageMap(pages[i], int(i)));
  return out;
}

QString pathOf(const QString& location) {
  QString path = location.left(location.indexOf(QLatin1Char('#')));
  path = path.left(path.indexOf(QLatin1Char('?')));
  if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/splash");
  return path;
}

// The path the redirect judges: the matched one (decoded, without empty segments), so that
// "/login/" is the sign-in page it shows.
QString matchedPathOf(const QString& location) {
  const auto m = matchRoute(location);
  return m ? m->path : pathOf(location);
}

}  // namespace

Router::Router(SignInSource signIn, const QString& initialLocation, QObject* parent)
    : QObject(parent), signIn_(std::move(signIn)) {
  // Asks for the sign-in state straight away, so signIn_ must be set by now. From here on top_
  // holds at least one entry.
  open(initialLocation, {}, /*replace=*/true);
}

QString Router::redirected(const QString& location) const {
  QString current = location;
  // A redirect leads to a page that needs none; the bound only guards against a loop.
  for (int i = 0; i < 4; ++i) {
    // Read afresh on each round. Signed out, "/home" leads to "/welcome" in the first round, and
    // the second finds nothing to do and returns.
    const SignInState s = signIn_ ? signIn_() : SignInState{false, true, false};
    const auto target = authRedirect(s.languageStepPending, s.signedIn, s.loading, matchedPathOf(current));
    if (!target) return current;
    current = *target;
  }
  return current;
}

RouteMatch Router::matchOrNotFound(const QString& location, const QVariant& extra) const {
  if (auto m = matchRoute(location, extra)) return *m;
  RouteMatch m;
  m.route = &notFoundRoute();
  m.path = pathOf(location);
  m.extra = extra;
  m.arguments = m.route->arguments(m);
  return m;
}

void Router::open(const QString& requested, const QVariant& requestedExtra, bool replace) {
  const QString location = redirected(requested);
  // The extra value belongs to the requested page, so a redirect target is opened without it.
  const QVariant extra = location == requested ? requestedExtra : QVariant();
  const RouteMatch match = matchOrNotFound(location, extra);
  const RouteDef& route = *match.route;

  auto frameEntry = [] { return Entry{RouteMatch{}, {}}; };
  const bool frameShown = !top_.empty() && top_.back().isFrame();

  switch (route.place) {
    case RoutePlace::top:
      if (replace) top_.clear();
      top_.push_back(Entry{match, {}});
      break;
    case RoutePlace::frame:
      if (replace) top_.clear();
      // A push reuses the frame already in front, while one from a top page lays a new frame over
      // it. That frame starts empty and gets its page on the next line.
      if (replace || !frameShown) top_.push_back(frameEntry());
      shownFrame().push_back(match);
      break;
    case RoutePlace::section:
      // A section is always shown through the home shell, with its own history.
      if (!frameShown || replace) {
        top_.clear();
        top_.push_back(frameEntry());
      }
      // Frame pages above the shell are discarded, even on a push. The opened section's history
      // restarts with this page; the other sections keep theirs.
      shownFrame() = {homeShell()};
      currentSection_ = route.section;
      sections_[size_t(route.section)] = {match};
      break;
  }
  emit changed();
}

void Router::go(const QString& location, const QVariant& extra) { open(location, extra, /*replace=*/true); }

void Router::push(const QString& location, const QVariant& extra) { open(location, extra, /*replace=*/false); }

bool Router::canPop() const {
  if (!top_.empty() && top_.back().isFrame() && top_.back().pages.size() > 1) return true;
  return top_.size() > 1;
}

void Router::pop() {
  if (!canPop()) return;
  // Pages inside the frame go first; the last one leaves together with its frame, so no frame is
  // left empty.
  if (top_.back().isFrame() && top_.back().pages.size() > 1)
    top_.back().pages.pop_back();
  else
    top_.pop_back();
  emit changed();
}

void Router::goSection(int section) {
  if (section < 0 || section >= kHomeSectionCount) return;
  const auto& history = sections_[size_t(section)];
  if (history.empty()) {
    // Listed in HomeSection order, as the index is the section number. A section not opened yet
    // passes through go(), and so through the redirects and the table.
    static const char* const paths[] = {"/home", "/pos", "/stock", "/sales", "/more"};
    go(QString::fromLatin1(paths[section]));
    return;
  }
  // Keep the section's history; the shell comes to the front.
  top_.clear();
  top_.push_back(Entry{RouteMatch{}, {homeShell()}});
  currentSection_ = section;
  emit changed();
}

// redirected() returns its input when no rule applies, so the stacks are left alone unless the
// sign-in state sends the current page elsewhere.
void Router::refresh() {
  const QString here = location();
  const QString target = redirected(here);
  if (target != here) go(target);
}

QVariantList Router::topPages() const {
  QVariantList out;
  for (size_t i = 0; i < top_.size(); ++i) {
    QVariantMap page = pageMap(top_[i].match, int(i));
    if (top_[i].isFrame()) {
      page.insert(QStringLiteral("index"), int(i));
      page.insert(QStringLiteral("pages"), framePageMaps(top_[i].pages));
    }
    out.append(page);
  }
  return out;
}

QVariantList Router::framePages() const { return framePageMaps(frameStack()); }

// Searches from the front down, so a frame covered by a top page such as "/kitchen" is still
// found. The static empty vector keeps the returned reference valid when there is no frame.
const std::vector<RouteMatch>& Router::frameStack() const {
  static const std::vector<RouteMatch> none;
  for (auto it = top_.rbegin(); it != top_.rend(); ++it)
    if (it->isFrame()) return it->pages;
  return none;
}

QVariantList Router::sectionPages() const {
  QVariantList out;
  // A section not opened yet still adds an empty list, so a position in the result is a section
  // number.
  for (const auto& section : sections_) {
    QVariantList pages;
    for (size_t i = 0; i < section.size(); ++i) pages.append(pageMap(section[i], int(i)));
    out.append(QVariant(pages));
  }
  return out;
}

bool Router::inFrame() const { return !top_.empty() && top_.back().isFrame(); }

// Resolves the shell to the last page of the current section, so callers get a path such as
// "/stock" instead of the marker's name.
QString Router::location() const {
  if (top_.empty()) return {};
  if (!top_.back().isFrame()) return top_.back().match.path;
  if (top_.back().pages.empty()) return {};
  const RouteMatch& page = top_.back().pages.back();
  if (!isHomeShell(page)) return page.path;
  const auto& history = sections_[size_t(currentSection_)];
  return history.empty() ? QString() : history.back().path;
}
