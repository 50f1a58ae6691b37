import QtQuick
import Talvorin.App
import Talvorin.Theme
import Talvorin.Widgets

// A screen's notices through the one messenger. A notice is the map a view-model sends:
// {text, tone, durationMs, danger, actionLabel, actionLocation, actionExtra, persist}; only the
// text is needed. The tone is a TvNoticeTone, or its name ("done", "problem", "info"); none
// shows the plain look. A notice that persists stays until it is closed or replaced; its action
// opens actionLocation (with actionExtra) on the router.
QtObject {
    // The notice on screen goes first, so a newer one never waits behind it.
    property bool replaces: false
    // The tone of a notice that names none.
    property var fallbackTone: -1

    function toneOf(tone) {
        const named = tone === undefined || tone === null ? fallbackTone : tone
        if (named === "done")
            return TvNoticeTone.done
        if (named === "problem")
            return TvNoticeTone.problem
        if (named === "info")
            return TvNoticeTone.info
        return typeof named === "number" ? named : -1
    }

    function show(notice) {
        const persist = notice.persist === true
        const request = {
            "text": notice.text,
            "durationMs": persist ? 600000 : (notice.durationMs > 0 ? notice.durationMs : 4000),
            "keep": persist
        }
        if (notice.danger === true)
            request.background = TvThemeX.tv.danger
        if (notice.actionLabel && notice.actionLabel.length > 0) {
            request.actionLabel = notice.actionLabel
            const location = notice.actionLocation
            const extra = notice.actionExtra
            request.onAction = () => extra === undefined ? App.router.push(location) : App.router.push(location, extra)
        }
        if (replaces)
            TvMessenger.hideCurrentSnackBar()
        TvMessenger.showSnackBar(request, toneOf(notice.tone))
    }

    function close() {
        TvMessenger.hideCurrentSnackBar()
    }
}
