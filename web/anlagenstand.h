#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "kern/antwort.h"
#include "kern/leitungsstand.h"
#include "kern/werte.h"

namespace warmex {

/// What the plant page shows, kept from the answers as they arrive: the values as the main
/// window's tables hold them (a record an answer lacks keeps the value before), the captions of
/// the window's controls by their names, the line and the times. Its JSON goes to every page
/// after each answer.
class Anlagenstand {
public:
    Anlagenstand();

    void nimmV(const VAntwort& a, const QDateTime& empfangen);
    void nimmP(const PAntwort& a, const QDateTime& empfangen);
    void setzeLeitung(const Leitungsstand& l)
    {
        m_leitung = l;
        m_rumpf.clear();
    }

    /// The state as JSON; `jetzt` is the PC's clock.
    [[nodiscard]] QByteArray json(const QDateTime& jetzt) const;

    [[nodiscard]] const WerteTabelle& VWert() const { return m_V; }
    [[nodiscard]] const WerteTabelle& PWert() const { return m_P; }
    [[nodiscard]] const Leitungsstand& leitung() const { return m_leitung; }
    [[nodiscard]] std::int64_t vAntworten() const { return m_vAntworten; }
    [[nodiscard]] std::int64_t pAntworten() const { return m_pAntworten; }

private:
    /// All but the PC's clock, without the opening brace.
    [[nodiscard]] QByteArray rumpf() const;

    WerteTabelle m_V;
    WerteTabelle m_P;
    QString m_reglerDatum, m_reglerZeit;
    QDateTime m_letzteAntwort;
    Leitungsstand m_leitung;
    std::int64_t m_vAntworten = 0;
    std::int64_t m_pAntworten = 0;
    /// A step value outside the table leaves its captions as they were, as in the window.
    QString m_wasserSchritt = QStringLiteral("Command19"), m_wasserZeit = QStringLiteral("Label14");
    QString m_heizSchritt = QStringLiteral("Command19"), m_heizZeit = QStringLiteral("Label14");
    /// The JSON of the state but the clock, built when it is first asked for after a change.
    mutable QByteArray m_rumpf;
};

/// "Verbindung zu … unterbrochen seit …" with its reason, as the window's "Kopplung" tip says it;
/// empty while the line is not lost.
[[nodiscard]] QString leitungsText(const Leitungsstand& l);

}  // namespace warmex
