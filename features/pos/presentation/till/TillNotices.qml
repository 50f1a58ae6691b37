import QtQuick
import Talvorin.App
import Talvorin.Theme
import Talvorin.Widgets

// Shows the till states' notices (a map {text, tone, durationMs, danger, actionLabel,
// actionLocation, persist}) through the one messenger, and closes the notice on screen.
QtObject {
    function show(notice) {
        const request = {
            "text": notice.text,
            "durationMs": notice.persist ? 600000 : notice.durationMs,
            "keep": notice.persist
        }
        if (notice.danger)
            request.background = TvThemeX.tv.danger
        if (notice.actionLabel.length > 0) {
            request.actionLabel = notice.actionLabel
            const location = notice.actionLocation
            request.onAction = () => App.router.push(location)
        }
        TvMessenger.showSnackBar(request, notice.tone)
    }

    function close() {
        TvMessenger.hideCurrentSnackBar()
    }
}
