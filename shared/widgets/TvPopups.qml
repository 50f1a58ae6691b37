pragma Singleton
import QtQuick
import Talvorin.Widgets
import Talvorin.L10n

// Forms over the current screen: a dialog on windows at least 600 wide, else a sheet that may
// take the full height.
QtObject {
    id: popups

    // The tooltip of the close buttons; the root view gives the localized text.
    property string closeTooltip: L10n.close

    // Made when first used: naming the two types here would make the module depend on itself.
    property Component dialogComponent: null
    property Component sheetComponent: null

    // Opens builder (a Component) over context's window; gives a promise of the value the popup
    // is closed with (undefined when closed by its close button).
    function showTvPopup(context, builder) {
        const window = context.Window.window
        const width = window ? window.width : NaN
        const useDialog = TvPopupRules.usesDialog(width)
        if (useDialog && !dialogComponent)
            dialogComponent = Qt.createComponent("TvPopupDialog.qml")
        if (!useDialog && !sheetComponent)
            sheetComponent = Qt.createComponent("TvPopupSheet.qml")
        const popup = (useDialog ? dialogComponent : sheetComponent).createObject(window ? window.contentItem : context, { builder: builder, closeTooltip: popups.closeTooltip })
        return new Promise(resolve => {
            popup.finished.connect(value => {
                resolve(value)
                popup.destroy()
            })
            popup.open()
        })
    }

    // True inside a popup dialog laid out tight, false anywhere else (a sheet included).
    function tvPopupTight(context) {
        const frame = frameOf(context)
        return frame ? frame.tight : false
    }

    // The window height less the on-screen keyboard less the top inset (none on desktops).
    function tvRoomAboveKeyboard(context) {
        const window = context.Window.window
        return (window ? window.height : 0) - TvKeyboard.height
    }

    // Closes the popup that holds context with a value.
    function closePopup(context, value) {
        const frame = frameOf(context)
        if (frame)
            frame.closeWith(value)
    }

    function frameOf(item) {
        for (let i = item; i; i = i.parent) {
            if (i.tvPopupFrame === true)
                return i
        }
        return null
    }
}
