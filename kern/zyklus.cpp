#include "kern/zyklus.h"

#include "kern/empfangspuffer.h"
#include "kern/anfrage.h"
#include "kern/kontext.h"
#include "kern/lokalmodi.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "kern/zyklusscan.h"

namespace warmex {

Zyklus::Zyklus(Kontext& kontext, QObject* parent)
    : QObject(parent), k(kontext), m_archiv(kontext.umgebung.archivOrdner())
{}

ZyklusErgebnis Zyklus::schritt(bool fensterSichtbar)
{
    Zustand& z = k.zustand;
    ZyklusErgebnis e;
    e.jetzt = k.umgebung.uhr->jetzt();

    if (++m_Sekunden >= 60) {
        m_Sekunden = 0;
        MinutenSchritt(z);
    }

    if (z.EmpfangsZaehler > 0) {
        ++z.EmpfangsZaehler;
        if (z.EmpfangsZaehler == 25)
            z.EmpfangsZaehler = 0;
    }
    e.empfang = z.EmpfangsZaehler > 0;

    if (!fensterSichtbar)
        m_antwort.vorDemScan(k.puffer);
    const QStringView puffer = k.puffer.text();
    const qsizetype v001
        = ScanZyklus(puffer, z.PWert, z.VWert, z.AZeile, [this](const QString& datei) { MakeArchiv(datei); });
    if (v001 >= 18) {
        e.reglerDatum = puffer.mid(v001 - 18, 8).toString();
        e.reglerZeit = puffer.mid(v001 - 9, 8).toString();
        meldeVAntwort(puffer, v001, *e.reglerDatum, *e.reglerZeit);
    }

    if (!fensterSichtbar)
        m_antwort.leere(k.puffer);
    else
        m_antwort.vergiss();

    if (z.PWert[0].isEmpty()) {
        z.PWert[0] = QStringLiteral("Anlauf IO");
        SendeAnfrage(k, u"P");
    }
    return e;
}

void Zyklus::meldeVAntwort(QStringView puffer, qsizetype v001, const QString& datum, const QString& zeit)
{
    const QString stempel = datum + u';' + zeit;
    if (stempel == m_letzteVAntwort)
        return;
    // An answer still arriving has only its first values in VWert, the rest are the previous
    // answer's: it counts once its V016 has come.
    const qsizetype v016 = puffer.indexOf(u"V016", v001);
    if (v016 < 0 || puffer.indexOf(u';', v016 + 5) < 0)
        return;
    m_letzteVAntwort = stempel;
    Q_EMIT neueVAntwort(datum, zeit);
}

void Zyklus::MakeArchiv(const QString& datei)
{
    if (m_archiv.schreibe(datei, k.zustand.AZeile))
        Q_EMIT tagesdateiGeschrieben(datei);
}

}  // namespace warmex
