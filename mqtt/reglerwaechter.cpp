/*
 * Folds the state of the line and a single-shot silence timer into one flag. Answers, the timeout
 * and changes of the line all lead to pruefe(), which signals only when the flag changes.
 */
#include "mqtt/reglerwaechter.h"

#include "kern/schnittstelle.h"

namespace warmex {

Reglerwaechter::Reglerwaechter(const Schnittstelle& com, bool simulation, std::chrono::milliseconds grenze,
                               QObject* parent)
    : QObject(parent), m_com(com), m_simulation(simulation), m_stille(this)
{
    m_stille.setSingleShot(true);
    m_stille.setInterval(grenze);
    connect(&m_stille, &QTimer::timeout, this, &Reglerwaechter::pruefe);
    connect(&com, &Schnittstelle::verlorenGeaendert, this, &Reglerwaechter::pruefe);
}

void Reglerwaechter::antwort()
{
    // Started first, because pruefe() takes a running timer as proof of a recent answer.
    m_stille.start();
    pruefe();
}

void Reglerwaechter::pruefe()
{
    const bool leitung = m_simulation || (m_com.istOffen() && !m_com.istVerloren());
    const bool jetzt = leitung && m_stille.isActive();
    if (jetzt == m_verbunden)
        return;
    m_verbunden = jetzt;
    Q_EMIT verbundenGeaendert(jetzt);
}

}  // namespace warmex
