#include "views/widgets/fensterplatzieren.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "common/vbtext.h"
#include "views/platzierung.h"

namespace warmex {

QWidget* zielFenster(const QString& titel)
{
    if (titel.isEmpty())
        return QApplication::activeWindow();
    QWidget* verborgen = nullptr;
    const auto fenster = QApplication::topLevelWidgets();
    for (QWidget* w : fenster) {
        if (!w->isWindow() || w->windowTitle() != titel)
            continue;
        if (w->isVisible())
            return w;
        if (!verborgen)
            verborgen = w;
    }
    return verborgen;
}

Bildschirm bildschirmVon(const QScreen& screen)
{
    // 1440 twips to the logical inch. The screen's size in twips is its pixel count times the
    // whole-number factor, so that dividing by that factor again gives the pixels exactly.
    const auto faktor = [](qreal dpi) { return dpi > 0 ? std::max<double>(1, rundeGerade(1440.0 / dpi)) : 15.0; };
    const double tx = faktor(screen.logicalDotsPerInchX());
    const double ty = faktor(screen.logicalDotsPerInchY());
    const QSize px = screen.geometry().size();
    return {px.width() * tx, px.height() * ty, tx, ty};
}

void FensterPlatzieren(std::uint8_t modus, const QString& titel)
{
    const FensterAktion aktion = aktionFuer(modus);
    if (aktion == FensterAktion::Nichts)
        return;
    QWidget* w = zielFenster(titel);
    if (!w)
        return;
    if (aktion == FensterAktion::Schliessen) {
        w->close();  // synchronous, like a WM_CLOSE that is waited for
        return;
    }

    // Forward and restored first, so that the size read below is the restored one.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen) || !w->isVisible())
        w->showNormal();
    w->raise();
    w->activateWindow();

    // Topmost is only ever added: raising a topmost window keeps it topmost.
    if (zuoberstFuer(modus) && !(w->windowFlags() & Qt::WindowStaysOnTopHint)) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        w->show();  // changing the flags hides the window
    }

    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize aussen = w->frameGeometry().size();
    const Platz p = platzFuer(modus, aussen.width(), aussen.height(), bildschirmVon(*screen));
    // move() places a top-level window by its frame, as the outer size above was measured.
    w->move(screen->geometry().topLeft() + QPoint(p.x, p.y));
}

Aktivierung::Aktivierung(QObject* parent) : QObject(parent), m_vorherEigenes(QGuiApplication::focusWindow() != nullptr)
{
    // The focus leaving for another program shows as no focus window at all.
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* fokus) { m_vorherEigenes = fokus != nullptr; });
}

bool Aktivierung::ausDemProgramm()
{
    const bool zaehlt = m_erste || m_vorherEigenes;
    m_erste = false;
    return zaehlt;
}

}  // namespace warmex
