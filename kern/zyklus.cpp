#include "kern/zyklus.h"

#include <algorithm>

#include "kern/anfrage.h"
#include "kern/antwortende.h"
#include "kern/empfangspuffer.h"
#include "kern/kontext.h"
#include "kern/lokalmodi.h"
#include "kern/satztabelle.h"
#include "kern/satzzeile.h"
#include "kern/schnittstelle.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"

namespace warmex {

Zyklus::Zyklus(Kontext& kontext, QObject* parent)
    : QObject(parent),
      m_kontext(kontext),
      m_archiv(kontext.umgebung.archivOrdner(), kontext.umgebung.logbuch),
      m_scans(kontext.puffer)
{
    if (!m_kontext.umgebung.anfragezeiten.leer())
        m_zeitplan.emplace(m_kontext.umgebung.anfragezeiten, m_kontext.umgebung.uhr->jetzt());
}

ZyklusErgebnis Zyklus::schritt(bool fensterSichtbar)
{
    Zustand& z = m_kontext.zustand;
    ZyklusErgebnis e;
    e.jetzt = m_kontext.umgebung.uhr->jetzt();

    if (++Sekunden >= 60) {
        Sekunden = 0;
        minutenSchritt(z);
    }

    if (z.EmpfangsZaehler > 0) {
        ++z.EmpfangsZaehler;
        if (z.EmpfangsZaehler == 25)
            z.EmpfangsZaehler = 0;
    }
    e.empfang = z.EmpfangsZaehler > 0;

    const bool still = m_antwort.still(m_kontext.puffer);
    if (still)
        Q_EMIT stilleSekunde();
    if (!fensterSichtbar)
        m_antwort.vorDemScan(m_kontext.puffer);
    // The file of an archive answer that is still arriving waits for the cycle that finds it
    // complete: a file with only its first lines would be what is left if the program ended now.
    scanne(!fensterSichtbar && m_antwort.ankommend(m_kontext.puffer) == u'A', still, e);

    if (!fensterSichtbar) {
        setzeTagFort();
        m_antwort.leere(m_kontext.puffer);
    } else
        m_antwort.vergiss(m_kontext.puffer);

    // The start-up "P" waits for a line that can carry it: a network line may still be
    // connecting, or its bridge not be up yet.
    if (z.PWert[0].isEmpty() && !(z.SimModus == 0 && !m_kontext.com.istOffen())) {
        z.PWert[0] = QStringLiteral("Anlauf IO");
        SendeAnfrage(m_kontext, u"P");
        Q_EMIT anfrageGesendet(QStringLiteral("P"), Anlass::Anlauf);
    } else if (m_zeitplan) {
        fragePlanmaessig(e.jetzt);
    }
    return e;
}

void Zyklus::abschluss()
{
    ZyklusErgebnis e;
    scanne(false, true, e);
}

void Zyklus::scanne(bool letzteKommtNoch, bool still, ZyklusErgebnis& e)
{
    Zustand& z = m_kontext.zustand;
    // A file held back is written when its answer is scanned again, or, when it is not, as it
    // was: its answer has gone from the buffer, whole.
    auto vorher = std::exchange(m_zurueck, std::nullopt);
    int dateien = 0;
    // Read around the place last typed at: the text is not moved for the scan, so the next key
    // typed there costs no more than the one before.
    const Textteile puffer = m_kontext.puffer.teile();
    const ZyklusFunde funde = m_scans.scanne(puffer, z.PWert, z.VWert, z.AZeile, [&](const QString& datei) {
        if (vorher && vorher->first == datei)
            vorher.reset();
        if (m_zurueck) {
            legeTagAb(m_zurueck->first, m_zurueck->second);
            m_zurueck.reset();
        }
        merkeTag(datei, z.AZeile);
        // The scan's last pass need not be the buffer's last answer.
        if (letzteKommtNoch && ++dateien < ArchivDurchgaenge::MaxDurchgaenge)
            m_zurueck.emplace(datei, z.AZeile);
        else
            MakeArchiv(datei);
    });
    if (vorher)
        legeTagAb(vorher->first, vorher->second);
    const qsizetype v001 = funde.v001;
    if (satzAnfang(v001) >= 0) {
        e.reglerDatum = puffer.mid(v001 - satzzeile::DatumVorSchluessel, satzzeile::DatumLaenge);
        e.reglerZeit = puffer.mid(v001 - satzzeile::ZeitVorSchluessel, satzzeile::ZeitLaenge);
    }
    meldeAntwort(puffer, v001, still, m_letzteVAntwort);
    meldeAntwort(puffer, funde.p001, still, m_letztePAntwort);
}

void Zyklus::meldeAntwort(const Textteile& puffer, qsizetype erster, bool still, QString& letzte)
{
    if (erster < 0)
        return;
    const QString stempel = stempelVor(puffer, erster);
    if (!stempelSekunden(stempel) || stempel == letzte)
        return;
    // An answer still arriving counts once it has ended, by the rule the listener follows.
    const Antwortlage lage = leseAntwort(puffer, erster);
    if (!lage.beendet && !still)
        return;
    letzte = stempel;
    const WerteTabelle werte = eigeneWerte(lage, puffer);
    const QString datum = stempel.first(satzzeile::DatumLaenge);
    const QString zeit = stempel.last(satzzeile::ZeitLaenge);
    if (lage.familie == u'V')
        Q_EMIT neueVAntwort(VAntwort{datum, zeit, werte});
    else
        Q_EMIT neuePAntwort(PAntwort{datum, zeit, werte});
}

void Zyklus::merkeTag(const QString& datei, const ArchivZeilen& zeilen)
{
    LetzterTag t{datei, zeilen, QString(), 0};
    for (int i = 1; i <= 20; ++i) {
        if (zeilen[i].isEmpty())
            continue;
        if (t.stempel.isEmpty())
            t.stempel = zeilen[i].first(qMin(zeilen[i].size(), satzzeile::StempelLaenge));
        t.letzteNr = i;
    }
    m_letzterTag = t;
}

void Zyklus::setzeTagFort()
{
    if (!m_letzterTag || m_letzterTag->letzteNr == 0)
        return;
    LetzterTag& tag = *m_letzterTag;
    const Textteile puffer = m_kontext.puffer.teile();
    ArchivZeilen zeilen = tag.zeilen;
    int vorige = tag.letzteNr;
    fuerJedenSchluessel(puffer, u"A", [&](const Schluesselfund& s) {
        // An A000 begins an answer of its own, which the archive scan has taken.
        if (s.nr <= vorige || s.nr > 20 || satzAnfang(s.pos) < 0)
            return false;
        const QString stempel = stempelVor(puffer, s.pos);
        if (!stempelSekunden(stempel) || !inAntwortSpanne(tag.stempel, stempel))
            return false;
        const qsizetype ende = puffer.indexOf(u"\r\n", wertAnfang(s.pos));
        if (ende < 0)
            return false;  // still arriving; it stands at the start of the next cycle's text
        zeilen[s.nr] = puffer.mid(satzAnfang(s.pos), ende - satzAnfang(s.pos));
        vorige = s.nr;
        return true;
    });
    if (vorige == tag.letzteNr)
        return;
    tag.zeilen = zeilen;
    tag.letzteNr = vorige;
    legeTagAb(tag.datei, zeilen);
}

void Zyklus::fragePlanmaessig(const QDateTime& jetzt)
{
    const Zustand& z = m_kontext.zustand;
    // The simulated controller always answers; the serial line only while it is open.
    const bool bereit = z.SimModus == 1 || (z.SimModus == 0 && m_kontext.com.istOffen());
    const bool anlaufBeantwortet
        = std::any_of(z.PWert.begin() + 1, z.PWert.end(), [](const QString& w) { return !w.isEmpty(); });
    if (const auto a = m_zeitplan->naechste(jetzt, bereit, anlaufBeantwortet)) {
        SendeAnfrage(m_kontext, a->zeichen);
        Q_EMIT anfrageGesendet(a->zeichen, a->anlass);
    }
}

void Zyklus::MakeArchiv(const QString& datei) { legeTagAb(datei, m_kontext.zustand.AZeile); }

void Zyklus::legeTagAb(const QString& datei, const ArchivZeilen& zeilen)
{
    const Tagesdateischreiber::Bericht b = m_archiv.schreibeTag(datei, zeilen);
    // Whether the controller's last day is now on disk, for a daily request still waiting.
    std::optional<QString> nichtGehalten;
    switch (b.ergebnis) {
    case Tagesdateischreiber::Ergebnis::Geschrieben: {
        Q_EMIT tagesdateiGeschrieben(Tagesdatei{datei, b.inhalt, b.tag, b.hinzu});
        break;
    }
    case Tagesdateischreiber::Ergebnis::Abgelehnt:
        // An unsafe name is reported by the writer itself, once.
        if (istSichererArchivname(datei))
            Q_EMIT tagesdateiAbgelehnt(datei, b.grund);
        nichtGehalten = QStringLiteral("daily file %1 not written%2")
                            .arg(tagesdateiName(datei), b.grund.isEmpty() ? QString() : QStringLiteral(": ") + b.grund);
        break;
    case Tagesdateischreiber::Ergebnis::Unveraendert:
        break;
    }
    // The day counts as kept only when its file holds every record a day has.
    if (b.ergebnis != Tagesdateischreiber::Ergebnis::Abgelehnt && !b.fehlt.isEmpty()) {
        Q_EMIT tagesdateiUnvollstaendig(datei, saetzeText(b.fehlt),
                                        b.ergebnis == Tagesdateischreiber::Ergebnis::Geschrieben);
        nichtGehalten = QStringLiteral("answer incomplete (lacks %1)").arg(saetzeText(b.fehlt));
    }
    if (!m_zeitplan)
        return;
    if (nichtGehalten) {
        m_zeitplan->tagNichtGehalten(*nichtGehalten);
    } else if (const int versuche = m_zeitplan->tagGehalten(); versuche > 1) {
        Q_EMIT tagNachgeholt(datei, versuche);
    }
}

}  // namespace warmex
