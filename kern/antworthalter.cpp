#include "kern/antworthalter.h"

#include <array>
#include <optional>

#include "kern/antwortende.h"
#include "kern/empfangspuffer.h"
#include "kern/satzzeile.h"
#include "kern/werte.h"

namespace warmex {

namespace {

bool istAntwortanfang(const Schluesselfund& s) { return s.familie == u'A' ? s.nr == 0 : s.nr == 1; }

qsizetype zeilenanfang(qsizetype schluessel) { return qMax<qsizetype>(0, satzAnfang(schluessel)); }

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

/// Whether the text from `von` to `bis`, which arrived behind a kept answer ending at `von`,
/// carries more of that answer: the rest of its last line, or a line of its own. The logger's
/// notation lines and empty lines are no part of it.
bool setztFort(QStringView text, qsizetype von, qsizetype bis)
{
    const bool mitten = von > 0 && text[von - 1] != u'\n';
    qsizetype anfang = von;
    for (qsizetype n = text.indexOf(u'\n', von); n >= 0 && n < bis; n = text.indexOf(u'\n', n + 1)) {
        QStringView zeile = text.sliced(anfang, n - anfang);
        if (zeile.endsWith(u'\r'))
            zeile.chop(1);
        if (mitten && anfang == von ? !zeile.isEmpty() : !zeile.trimmed().isEmpty() && !istVermerkzeile(zeile))
            return true;
        anfang = n + 1;
    }
    return false;
}

}  // namespace

qsizetype letzterAntwortAnfang(QStringView puffer)
{
    const auto letzter = letzterAntwortSchluessel(puffer);
    return letzter ? zeilenanfang(letzter->pos) : -1;
}

bool istVermerkzeile(QStringView zeile)
{
    static constexpr std::array<QStringView, 4> vermerke{u">02(STX)<", u">03(ETX)<", u">05(NAK)<", u">10(DLE)<"};
    // Besides the notations only the line number and the time stamp: digits, blanks, colons.
    bool vermerk = false;
    for (qsizetype i = 0; i < zeile.size();) {
        bool gefunden = false;
        for (QStringView v : vermerke) {
            if (zeile.sliced(i).startsWith(v)) {
                i += v.size();
                gefunden = vermerk = true;
                break;
            }
        }
        if (gefunden)
            continue;
        const QChar c = zeile[i++];
        if (!c.isDigit() && c != u' ' && c != u':')
            return false;
    }
    return vermerk;
}

bool AntwortHalter::unveraendert(const EmpfangsPuffer& puffer) const
{
    // While the window is hidden, the line only appends behind what was kept.
    return puffer.ersetzungen() == m_ersetzungen && puffer.text().size() >= m_laenge;
}

bool AntwortHalter::gewachsen(const EmpfangsPuffer& puffer) const
{
    // Only text from the line can still be arriving; a text that replaced the buffer as a whole
    // (the simulated controller) is complete.
    return puffer.eingefuegt() > m_eingefuegt;
}

void AntwortHalter::vorDemScan(EmpfangsPuffer& puffer)
{
    if (m_zyklen == 0 || !unveraendert(puffer))
        return;
    const QString& text = puffer.text();
    // A kept line that was no answer yet begins the answer that completes it.
    if (letzterAntwortAnfang(QStringView(text).first(m_laenge)) != 0)
        return;
    const qsizetype neuer = zweiterAntwortAnfang(text);
    if (neuer < 0)
        return;
    // More of the kept answer before the newer one: then it has not been scanned whole yet.
    if (neuer > m_laenge && setztFort(text, m_laenge, neuer))
        return;
    behalte(puffer, neuer);
    m_zyklen = 0;
}

qsizetype AntwortHalter::behalteAb(const EmpfangsPuffer& puffer) const
{
    const QString& text = puffer.text();
    const bool neu = gewachsen(puffer);
    const qsizetype ende = text.size();
    const qsizetype letzteZeile = text.lastIndexOf(u'\n') + 1;
    const bool abgeschnitten = letzteZeile < ende;
    qsizetype ab = -1;
    if (const auto letzter = letzterAntwortSchluessel(text)) {
        const qsizetype anfang = zeilenanfang(letzter->pos);
        const QStringView antwort = QStringView(text).sliced(anfang);
        // A cycle in which nothing came ends an answer, unless its last line stopped in the
        // middle; a P or V answer also ends by its own records.
        const bool ganz = (!neu && !abgeschnitten)
                          || (letzter->familie != u'A' && leseAntwort(Textteile(text), letzter->pos).beendet);
        // A line that stopped in the middle of an answer kept here may still be completed; one
        // the receive buffer window leaves behind is not waited for.
        const bool wartet = neu || (abgeschnitten && dieselbe(puffer, anfang));
        if (!ganz && wartet && antwort.size() <= HoechstensZeichen)
            ab = anfang;
    }
    // A line cut short may be the start of the next answer: kept while it grows, and across
    // quiet seconds up to the limit, so that a pause before an answer's first key loses nothing.
    if (ab < 0 && (neu || dieselbe(puffer, letzteZeile)) && abgeschnitten && ende - letzteZeile <= HoechstensZeile)
        ab = letzteZeile;
    if (ab >= 0 && dieselbe(puffer, ab) && m_zyklen >= HoechstensZyklen)
        return -1;
    return ab;
}

void AntwortHalter::leere(EmpfangsPuffer& puffer)
{
    const qsizetype ab = behalteAb(puffer);
    if (ab >= 0) {
        m_zyklen = dieselbe(puffer, ab) ? m_zyklen + 1 : 1;
        behalte(puffer, ab);
    } else {
        m_zyklen = 0;
        puffer.leeren();
        m_ersetzungen = puffer.ersetzungen();
        m_laenge = 0;
    }
    m_eingefuegt = puffer.eingefuegt();
}

void AntwortHalter::vergiss(const EmpfangsPuffer& puffer)
{
    m_zyklen = 0;
    m_eingefuegt = puffer.eingefuegt();
}

bool AntwortHalter::dieselbe(const EmpfangsPuffer& puffer, qsizetype anfang) const
{
    // The kept text stands at the start unless a newer answer has followed it.
    return m_zyklen > 0 && anfang == 0 && unveraendert(puffer);
}

char16_t AntwortHalter::ankommend(const EmpfangsPuffer& puffer) const
{
    const auto letzter = letzterAntwortSchluessel(puffer.text());
    return letzter && behalteAb(puffer) == zeilenanfang(letzter->pos) ? letzter->familie : 0;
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
