#include "app/dienst.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "app/betrieb.h"
#include "app/stoppsignal.h"
#include "kern/kontext.h"
#include "kern/tagesdateischreiber.h"
#include "kern/umgebung.h"
#include "kern/zustand.h"
#include "link/fsscom.h"
#include "link/geraetehinweis.h"
#include "link/geteilteleitung.h"

namespace warmex {

Dienst::Dienst(Betrieb& betrieb, QObject* parent)
    : QObject(parent), m_betrieb(betrieb), m_kontext(betrieb.kontext()), m_takt(this)
{
    m_takt.setInterval(1000);
    connect(&m_takt, &QTimer::timeout, this, &Dienst::takt);
    connect(&m_betrieb, &Betrieb::anfrageGesendet, this, &Dienst::gesendet);
    connect(&m_betrieb, &Betrieb::neueVAntwort, this, [this] {
        if (m_abfragenOhneAntwort >= AbfragenBisMeldung)
            melde(QStringLiteral("the controller answers the polled V requests again"));
        m_abfragenOhneAntwort = 0;
    });
    connect(&m_betrieb, &Betrieb::tagesdateiGeschrieben, this, &Dienst::geschrieben);
    connect(&m_betrieb, &Betrieb::tagesdateiAbgelehnt, this, &Dienst::abgelehnt);
    connect(&m_betrieb, &Betrieb::tagesdateiUnvollstaendig, this, &Dienst::unvollstaendig);
    connect(&m_betrieb, &Betrieb::tagNachgeholt, this, [this](const QString& datei, int versuche) {
        melde(QStringLiteral("daily file %1 kept after %2 requests").arg(pfad(datei)).arg(versuche));
    });
    connect(&m_kontext.com, &Schnittstelle::fehler, this, [this](const QString& meldung) { m_fehler = meldung; });
}

// Covers an end without a stop signal; after a call of beende this does nothing.
Dienst::~Dienst()
{
    if (m_laeuft)
        beende(QStringLiteral("the end of the program"));
}

bool Dienst::starte()
{
    Zustand& z = m_kontext.zustand;
    m_fehler.clear();
    // A device that another program holds (and offers no line to attach to) is waited for: the
    // service keeps running and takes the line once it can.
    if (auto* geteilt = dynamic_cast<GeteilteLeitung*>(&m_kontext.com))
        geteilt->setzeWartenWennBelegt(true);
    m_betrieb.oeffneLeitung();
    const QString geraet = m_kontext.umgebung.portGeraete[1];
    if (m_kontext.umgebung.simulation) {
        melde(QStringLiteral("simulated controller; the serial port stays closed"));
    } else if (!m_fehler.isEmpty()) {
        melde(QStringLiteral("cannot open serial line %1: %2").arg(geraet, m_fehler));
        for (const QString& zeile : hinweisProtokoll(geraeteHinweis(m_kontext.umgebung, geraet)))
            melde(zeile);
        return false;
    } else if (m_kontext.com.istOffen() && m_kontext.com.herkunft() == geraet) {
        // A network line tells of its connection itself, once it is made, and a line shared by
        // another Warmex of its attaching.
        melde(QStringLiteral("serial line %1 opened at %2").arg(geraet, z.PortEinstellung));
    }
    if (!QDir(m_kontext.umgebung.archivOrdner()).exists())
        melde(QStringLiteral("archive folder %1 does not exist; no daily files will be written")
                  .arg(QDir::toNativeSeparators(m_kontext.umgebung.archivOrdner())));
    const Anfragezeiten& zeiten = m_kontext.umgebung.anfragezeiten;
    melde(QStringLiteral("daily archive request %1, variables %2")
              .arg(zeiten.archivUm ? QStringLiteral("at ") + zeiten.archivUm->toString(QStringLiteral("HH:mm"))
                                   : QStringLiteral("off"),
                   zeiten.abfrageSekunden > 0 ? QStringLiteral("every %1 s").arg(zeiten.abfrageSekunden)
                                              : QStringLiteral("only as pushed")));
    m_laeuft = true;
    if (m_kontext.umgebung.zeitgeberLaufen)
        m_takt.start();
    return true;
}

void Dienst::beende(const QString& grund)
{
    if (!m_laeuft)
        return;
    m_laeuft = false;
    m_takt.stop();
    // What the line delivered up to now is taken in and scanned once more, so that a daily file
    // held back while its answer was still arriving is written before the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_fehler.clear();
    m_betrieb.schliesse();
    if (!m_fehler.isEmpty())
        melde(QStringLiteral("closing the serial line: %1").arg(m_fehler));
    melde(QStringLiteral("stopped by %1; serial line closed").arg(grund));
}

void Dienst::takt()
{
    if (m_laeuft)
        (void)m_betrieb.schritt(false);
}

QString Dienst::pfad(const QString& datei) const
{
    return QDir::toNativeSeparators(tagesdateiPfad(m_kontext.umgebung.archivOrdner(), datei));
}

void Dienst::melde(const QString& zeile) const { m_kontext.umgebung.logbuch.schreibe(zeile); }

void Dienst::gesendet(const QString& zeichen, Anlass anlass)
{
    QString warum;
    switch (anlass) {
    case Anlass::Anlauf:
        warum = QStringLiteral("start-up");
        break;
    case Anlass::ArchivBeimStart:
        warum = QStringLiteral("archive at start");
        break;
    case Anlass::ArchivTaeglich:
        warum = QStringLiteral("daily archive at %1")
                    .arg(m_kontext.umgebung.anfragezeiten.archivUm.value_or(QTime()).toString(QStringLiteral("HH:mm")));
        break;
    case Anlass::ArchivWiederholung: {
        const auto& n = m_betrieb.zyklus().zeitplan()->nachfrage();
        warum = QStringLiteral("again, retry %1; the day was not kept: %2").arg(n->versuch - 1).arg(n->grund);
        break;
    }
    case Anlass::Abfrage:
        // A poll every few seconds would fill the journal; the start names the interval, and
        // only answers that stop coming are worth a line. The simulated controller always
        // answers, with the same sample each time, so its answers are never new.
        if (m_kontext.zustand.SimModus == 0 && ++m_abfragenOhneAntwort == AbfragenBisMeldung)
            melde(QStringLiteral("no answer to the last %1 polled V requests").arg(AbfragenBisMeldung));
        return;
    }
    melde(QStringLiteral("request %1 sent (%2)").arg(zeichen, warum));
}

void Dienst::geschrieben(const Tagesdatei& datei)
{
    m_abgelehnt.remove(datei.datei);
    // The rest of an answer that came after a pause completes its day.
    if (!datei.hinzu.isEmpty())
        melde(QStringLiteral("daily file %1 completed with %2").arg(pfad(datei.datei), saetzeText(datei.hinzu)));
    else
        melde(QStringLiteral("daily file %1 written").arg(pfad(datei.datei)));
}

void Dienst::abgelehnt(const QString& datei, const QString& grund)
{
    // An answer kept while it may still grow comes back every second; once is enough.
    if (m_abgelehnt.contains(datei))
        return;
    // The file alone is the key, so a second refusal for another reason stays unreported until the
    // file has been written.
    m_abgelehnt.insert(datei);
    melde(QStringLiteral("daily file %1 not written%2")
              .arg(pfad(datei), grund.isEmpty() ? QString() : QStringLiteral(": ") + grund));
}

void Dienst::unvollstaendig(const QString& datei, const QString& fehlt, bool geschrieben)
{
    // The same answer may be scanned again while the receive buffer keeps it.
    const QString schluessel = datei + u'|' + fehlt + (geschrieben ? u'+' : u'-');
    if (m_unvollstaendig.contains(schluessel))
        return;
    m_unvollstaendig.insert(schluessel);
    melde(
        geschrieben
            ? QStringLiteral("daily file %1 written from an incomplete answer, which lacks %2").arg(pfad(datei), fehlt)
            : QStringLiteral("daily file %1 kept as it is: its day still lacks %2").arg(pfad(datei), fehlt));
}

bool starteWebseite(const std::optional<WebStart>& web, Betrieb& betrieb, std::unique_ptr<Webseite>& seite)
{
    if (!web)
        return true;
    const Logbuch& logbuch = betrieb.kontext().umgebung.logbuch;
    seite = std::make_unique<Webseite>(*web, betrieb);
    QString fehler;
    if (!seite->starte(fehler)) {
        logbuch.schreibe(QStringLiteral("web page: cannot listen at %1: %2").arg(web->url(web->port), fehler));
        seite.reset();
        return false;
    }
    logbuch.schreibe(QStringLiteral("web page at %1").arg(seite->url()));
    return true;
}

int laufeOhneFenster(Betrieb& betrieb, const std::optional<MqttStart>& mqtt, const std::optional<WebStart>& web)
{
    Umgebung& u = betrieb.kontext().umgebung;
    u.fehlerAnzeige = [](const QString&, const QString&) {};
    u.beenden = [](int status) { QCoreApplication::exit(status); };
    Dienst dienst(betrieb);
    StoppSignal stopp;
    QObject::connect(&stopp, &StoppSignal::empfangen, &dienst, [&](const QString& name) {
        dienst.beende(name);
        QCoreApplication::exit(0);
    });
    if (!dienst.starte())
        return 1;
    if (mqtt)
        betrieb.verbindeMqtt(*mqtt);
    std::unique_ptr<Webseite> seite;
    if (!starteWebseite(web, betrieb, seite)) {
        dienst.beende(QStringLiteral("no web page"));
        return 2;
    }
    return QCoreApplication::exec();
}

}  // namespace warmex
