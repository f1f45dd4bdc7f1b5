#include "kern/antworthalter.h"

#include <optional>

#include "kern/empfangspuffer.h"
#include "kern/werte.h"

namespace warmex {

namespace {

bool istAntwortanfang(const Schluesselfund& s) { return s.familie == u'A' ? s.nr == 0 : s.nr == 1; }

qsizetype zeilenanfang(qsizetype schluessel) { return schluessel >= 18 ? schluessel - 18 : 0; }

/// The line start of the second answer in the buffer, or -1.
qsizetype zweiterAntwortAnfang(QStringView puffer)
{
    qsizetype zweiter = -1;
    bool erster = false;
    fuerJedenSchluessel(puffer, u"PVA", [&](const Schluesselfund& s) {
        if (!istAntwortanfang(s))
            return true;
        if (!erster) {
            erster = true;
            return true;
        }
        zweiter = zeilenanfang(s.pos);
        return false;
    });
    return zweiter;
}

/// The key that opens the last answer in the buffer.
std::optional<Schluesselfund> letzterAntwortSchluessel(QStringView puffer)
{
    std::optional<Schluesselfund> letzter;
    fuerJedenSchluessel(puffer, u"PVA", [&](const Schluesselfund& s) {
        if (istAntwortanfang(s))
            letzter = s;
        return true;
    });
    return letzter;
}

}  // namespace

qsizetype letzterAntwortAnfang(QStringView puffer)
{
    const auto letzter = letzterAntwortSchluessel(puffer);
    return letzter ? zeilenanfang(letzter->pos) : -1;
}

bool AntwortHalter::unveraendert(const EmpfangsPuffer& puffer) const
{
    // While the window is hidden, the line only appends behind what was kept.
    return puffer.ersetzungen() == m_ersetzungen && puffer.text().size() >= m_laenge;
}

void AntwortHalter::vorDemScan(EmpfangsPuffer& puffer)
{
    if (m_zyklen == 0 || !unveraendert(puffer))
        return;
    const QString& text = puffer.text();
    const qsizetype neuer = zweiterAntwortAnfang(text);
    if (neuer < 0)
        return;
    // A line that arrived before the newer answer continues the kept one, which then has not
    // been scanned whole yet.
    if (neuer > m_laenge && QStringView(text).sliced(m_laenge, neuer - m_laenge).contains(u"\r\n"))
        return;
    behalte(puffer, neuer);
    m_zyklen = 0;
}

void AntwortHalter::leere(EmpfangsPuffer& puffer)
{
    const QString& text = puffer.text();
    const qsizetype anfang = letzterAntwortAnfang(text);
    if (bleibt(puffer, anfang)) {
        m_zyklen = dieselbe(puffer, anfang) ? m_zyklen + 1 : 1;
        behalte(puffer, anfang);
    } else {
        m_zyklen = 0;
        puffer.leeren();
        m_ersetzungen = puffer.ersetzungen();
        m_laenge = 0;
    }
    m_eingefuegt = puffer.eingefuegt();
}

bool AntwortHalter::bleibt(const EmpfangsPuffer& puffer, qsizetype anfang) const
{
    // Only text from the line can still be arriving; a text that replaced the buffer as a whole
    // (the simulated controller) is complete.
    const bool gewachsen = puffer.eingefuegt() > m_eingefuegt;
    return anfang >= 0 && puffer.text().size() - anfang <= HoechstensZeichen
           && (dieselbe(puffer, anfang) ? m_zyklen < HoechstensZyklen : gewachsen);
}

bool AntwortHalter::dieselbe(const EmpfangsPuffer& puffer, qsizetype anfang) const
{
    // The kept answer stands at the start unless a newer one has followed it.
    return m_zyklen > 0 && anfang == 0 && unveraendert(puffer);
}

char16_t AntwortHalter::ankommend(const EmpfangsPuffer& puffer) const
{
    if (puffer.eingefuegt() == m_eingefuegt)
        return 0;
    const auto letzter = letzterAntwortSchluessel(puffer.text());
    return letzter && bleibt(puffer, zeilenanfang(letzter->pos)) ? letzter->familie : 0;
}

void AntwortHalter::behalte(EmpfangsPuffer& puffer, qsizetype ab)
{
    if (ab > 0)
        puffer.setText(puffer.text().mid(ab));
    // What arrives next is inserted at the caret, so it goes behind the kept text.
    puffer.setzeAuswahl(puffer.text().size(), puffer.text().size());
    m_ersetzungen = puffer.ersetzungen();
    m_laenge = puffer.text().size();
}

}  // namespace warmex
