#pragma once

// The navigation state of the application: which pages are open, inside or outside the
// desktop frame, and the history of each home-shell section. Every navigation passes the
// sign-in redirect first, and refresh() applies it again when the sign-in state or the
// language step changes. The QML views show what this holds; it has no Qt Quick in it.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <functional>
#include <vector>

#include "core/router/route_table.h"

class Router : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString location READ location NOTIFY changed)
  Q_PROPERTY(bool inFrame READ inFrame NOTIFY changed)
  Q_PROPERTY(int currentSection READ currentSection NOTIFY changed)
  // What the views show, as plain maps: {key, page, path, transition ("none", "fade",
  // "default"), arguments, frame (bool), gate {kind, permission, withdrawnWhileHidden}}; a
  // frame in topPages also has its place (index) and its own pages (pages).
  Q_PROPERTY(QVariantList topPages READ topPages NOTIFY changed)
  Q_PROPERTY(QVariantList framePages READ framePages NOTIFY changed)
  Q_PROPERTY(QVariantList sectionPages READ sectionPages NOTIFY changed)

 public:
  struct SignInState {
    bool loading = true;
    bool signedIn = false;
    bool languageStepPending = false;
  };
  using SignInSource = std::function<SignInState()>;

  // One open page, or (page == nullptr) the desktop frame in the top-level stack.
  struct Entry {
    RouteMatch match;
    // A frame's own pages; the first may be the home shell. A frame page opened over a page
    // outside the frame gets a frame of its own, so the one below keeps what it held.
    std::vector<RouteMatch> pages;
    bool isFrame() const { return match.route == nullptr; }
  };

  explicit Router(SignInSource signIn, const QString& initialLocation = QStringLiteral("/splash"),
                  QObject* parent = nullptr);

  // Replaces what is shown with the pages of the location.
  Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
  // Opens the location over what is shown (inside the frame when it is a frame page and the
  // frame is shown).
  Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE bool canPop() const;
  Q_INVOKABLE void pop();
  // Shows a home-shell section with the history it had.
  Q_INVOKABLE void goSection(int section);

  // The sign-in state or the language step changed: apply the redirect to where we are.
  void refresh();

  // The location of the page on top.
  QString location() const;
  bool inFrame() const;
  int currentSection() const { return currentSection_; }

  QVariantList topPages() const;
  // The pages of the uppermost frame.
  QVariantList framePages() const;
  // One list per home-shell section.
  QVariantList sectionPages() const;

  const std::vector<Entry>& topStack() const { return top_; }
  const std::vector<RouteMatch>& frameStack() const;
  const std::vector<RouteMatch>& sectionStack(int section) const { return sections_.at(size_t(section)); }

 signals:
  void changed();

 private:
  // The location after the redirect (with any extra value dropped when redirected).
  QString redirected(const QString& location) const;
  RouteMatch matchOrNotFound(const QString& location, const QVariant& extra) const;
  void open(const QString& location, const QVariant& extra, bool replace);
  // The pages of the frame on top (which must be a frame).
  std::vector<RouteMatch>& shownFrame() { return top_.back().pages; }

  SignInSource signIn_;
  std::vector<Entry> top_;
  std::array<std::vector<RouteMatch>, kHomeSectionCount> sections_;
  int currentSection_ = 0;
};

// The home shell inside the frame (its sections hold their own pages).
inline bool isHomeShell(const RouteMatch& m) { return m.route == nullptr && m.path == QLatin1String("HomeShell"); }
