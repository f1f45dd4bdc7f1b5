#pragma once
// The kept scan against a full scan of the same text, driven by a run of commands read from
// bytes: answers, pieces of them and garbage arriving at the end, edits and typing at any place,
// the buffer replaced, and cycles. After every cycle the kept scan must have given what
// scanZyklus over the whole text gives: the values, the archive lines, and the daily file calls
// in their order, each with the lines it would write.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "kern/archivscan.h"
#include "kern/empfangspuffer.h"
#include "kern/scanstand.h"
#include "kern/simulation.h"
#include "kern/werte.h"
#include "kern/zyklusscan.h"

namespace warmex::vergleich {

inline QString zeile(const QString& stempel, int nr, const QString& wert)
{
    return stempel + QStringLiteral(";A%1;").arg(nr, 3, 10, QChar(u'0')) + wert + QStringLiteral(";[°C] Text\r\n");
}

inline QString archivAntwort(const QString& stempel, const QString& datum, int bis, int fremd = 0)
{
    QString a = zeile(stempel, 0, datum);
    for (int i = 1; i <= bis; ++i)
        a += zeile(i == fremd ? QStringLiteral("03.07.11;09:25:42") : stempel, i, QString::number(i * 7));
    return a;
}

/// What arrives: whole answers and lines that make the scans' edge cases likely.
inline const QStringList& stuecke()
{
    static const QStringList s = [] {
        const QString st = QStringLiteral("02.07.11;09:25:41");
        QString viele;  // about half the archive scan's passes at once
        for (int i = 0; i < 32; ++i)
            viele += archivAntwort(st, QStringLiteral("%1.06.11").arg(i % 28 + 1, 2, 10, QChar(u'0')), 2);
        return QStringList{
            simAntwortText(u"V"),
            simAntwortText(u"P"),
            simAntwortText(u"A"),
            archivAntwort(st, QStringLiteral("01.07.11"), 20),
            archivAntwort(st, QStringLiteral("30.06.11"), 20, 9),
            archivAntwort(QStringLiteral("04.07.11;10:00:00"), QStringLiteral("03.07.11"), 12),
            viele,
            zeile(st, 0, QStringLiteral("05.07.11")),
            zeile(st, 3, QStringLiteral("x")),
            QStringLiteral("02.07.11;09:25:41;V001;12;x\r\n"),
            QStringLiteral("A000;"),
            // A key cut after three of its characters, completed by the next piece.
            QStringLiteral("02.07.11;09:25:41;A00"),
            QStringLiteral("V00"),
            QStringLiteral("1;5;\r\n"),
            QStringLiteral("A000"),
            QStringLiteral(";\r\n"),
            QStringLiteral("\r"),
        };
    }();
    return s;
}

struct Aufruf {
    QString datei;
    std::array<QString, 21> zeilen;
    bool operator==(const Aufruf&) const = default;
};

struct Stand {
    WerteTabelle p, v;
    ArchivZeilen a;
    ZyklusFunde f;
    std::vector<Aufruf> aufrufe;

    bool gleich(const Stand& o) const
    {
        return p == o.p && v == o.v && a == o.a && f.p001 == o.f.p001 && f.v001 == o.f.v001 && aufrufe == o.aufrufe;
    }
};

class Spiel {
public:
    Spiel() : m_stand(m_puffer) {}

    /// Plays the commands; false at the first cycle whose results differ.
    bool spiele(QByteArrayView befehle)
    {
        m_befehle = befehle;
        m_i = 0;
        while (m_i < m_befehle.size()) {
            if (!schritt())
                return false;
        }
        return zyklus();
    }

    [[nodiscard]] int zyklen() const { return m_zyklen; }
    [[nodiscard]] int aufrufe() const { return m_aufrufe; }
    [[nodiscard]] EmpfangsPuffer& puffer() { return m_puffer; }

    /// One cycle; false when the results differ.
    bool zyklus()
    {
        ++m_zyklen;
        const Textteile teile = m_puffer.teile();
        m_gehalten.aufrufe.clear();
        m_gehalten.f = m_stand.scanne(teile, m_gehalten.p, m_gehalten.v, m_gehalten.a,
                                      [&](const QString& d) { m_gehalten.aufrufe.push_back(aufruf(d, m_gehalten.a)); });
        const QString ganz = teile.vorn.toString() + teile.hinten.toString();
        m_voll.aufrufe.clear();
        m_voll.f = scanZyklus(ganz, m_voll.p, m_voll.v, m_voll.a,
                              [&](const QString& d) { m_voll.aufrufe.push_back(aufruf(d, m_voll.a)); });
        m_aufrufe += int(m_voll.aufrufe.size());
        return m_gehalten.gleich(m_voll);
    }

private:
    int byte() { return m_i < m_befehle.size() ? static_cast<unsigned char>(m_befehle[m_i++]) : 0; }
    qsizetype stelle() { return (byte() << 8 | byte()) % (m_puffer.laenge() + 1); }
    const QString& stueck() { return stuecke()[byte() % stuecke().size()]; }
    QString muell()
    {
        static const QString zeichen = QStringLiteral("AVP0123;\r\n.:x°");
        QString m;
        for (int k = byte() % 12; k > 0; --k)
            m += zeichen[byte() % zeichen.size()];
        return m;
    }
    void amEnde(const QString& text)
    {
        m_puffer.setzeAuswahl(m_puffer.laenge(), m_puffer.laenge());
        m_puffer.empfangen(text);
    }

    bool schritt()
    {
        switch (byte() % 10) {
        case 0:
        case 1:
            amEnde(stueck());
            break;
        case 2: {
            const QString& s = stueck();
            amEnde(s.first(byte() % (s.size() + 1)));
            break;
        }
        case 3:
            amEnde(muell());
            break;
        case 4: {
            const qsizetype von = stelle();
            m_puffer.ersetzen(von, byte() % 8, byte() % 2 ? muell() : stueck());
            break;
        }
        case 5: {
            // Typing: a key, or Backspace, then the gap moves on as the view does when idle.
            const qsizetype bei = stelle();
            m_puffer.setzeAuswahl(bei, bei);
            if (byte() % 2)
                m_puffer.einfuegen(muell().left(1));
            else if (bei > 0)
                m_puffer.ersetzen(bei - 1, 1, {});
            m_puffer.rueckeLueckeVor(byte());
            break;
        }
        case 6:
            // "Lösche", or a simulated answer replacing the text.
            m_puffer.setText(byte() % 2 ? QString() : stueck());
            break;
        default:
            return zyklus();
        }
        return true;
    }

    static Aufruf aufruf(const QString& datei, const ArchivZeilen& a)
    {
        Aufruf r{datei, {}};
        std::copy_n(a.begin(), r.zeilen.size(), r.zeilen.begin());
        return r;
    }

    EmpfangsPuffer m_puffer;
    ScanStand m_stand;
    Stand m_gehalten, m_voll;
    QByteArrayView m_befehle;
    qsizetype m_i = 0;
    int m_zyklen = 0;
    int m_aufrufe = 0;
};

}  // namespace warmex::vergleich
