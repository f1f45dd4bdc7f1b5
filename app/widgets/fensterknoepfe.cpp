#include "app/widgets/fensterknoepfe.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>

#if defined(WARMEX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace warmex {

#if defined(WARMEX_HAVE_XCB) && QT_CONFIG(xcb)

void ohneFensterknoepfe(QWidget& fenster)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* verbindung = x11->connection();
    static constexpr char Name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* antwort
        = xcb_intern_atom_reply(verbindung, xcb_intern_atom(verbindung, 0, sizeof Name - 1, Name), nullptr);
    if (!antwort)
        return;
    const xcb_atom_t atom = antwort->atom;
    std::free(antwort);
    // Motif's layout: which parts hold, the functions, the decorations, input mode, status.
    enum : std::uint32_t { FunktionenGelten = 1, DekorationGilt = 2 };
    enum : std::uint32_t { Verschieben = 4 };
    enum : std::uint32_t { Rand = 2, Titel = 8 };
    // Qt writes only the functions for a title bar without buttons, so a window manager that goes
    // by the decorations would draw every button.
    const std::array<std::uint32_t, 5> hinweise{FunktionenGelten | DekorationGilt, Verschieben, Rand | Titel, 0, 0};
    xcb_change_property(verbindung, XCB_PROP_MODE_REPLACE, xcb_window_t(fenster.winId()), atom, atom, 32,
                        std::uint32_t(hinweise.size()), hinweise.data());
    xcb_flush(verbindung);
}

#else

void ohneFensterknoepfe(QWidget&) {}

#endif

}  // namespace warmex
