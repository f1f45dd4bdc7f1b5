#pragma once

#include <QString>
#include <QStringView>

namespace warmex {

/// A text that stands in two pieces, one behind the other: the receive buffer around the place
/// it was last edited. Reading it this way costs nothing; a view holds only while the text is
/// left alone. Searches find what straddles the seam as in the text joined.
struct Textteile {
    QStringView vorn;
    QStringView hinten;

    Textteile() = default;
    Textteile(QStringView ganz) : vorn(ganz) {}
    Textteile(const QString& ganz) : vorn(ganz) {}
    Textteile(QStringView a, QStringView b) : vorn(a), hinten(b) {}

    [[nodiscard]] qsizetype size() const { return vorn.size() + hinten.size(); }
    [[nodiscard]] QChar operator[](qsizetype i) const { return i < vorn.size() ? vorn[i] : hinten[i - vorn.size()]; }
    /// A copy of `anzahl` characters from `von` on (clamped to the text).
    [[nodiscard]] QString mid(qsizetype von, qsizetype anzahl) const
    {
        von = qBound<qsizetype>(0, von, size());
        anzahl = qBound<qsizetype>(0, anzahl, size() - von);
        QString aus;
        aus.reserve(anzahl);
        if (von < vorn.size())
            aus.append(vorn.mid(von, qMin(anzahl, vorn.size() - von)));
        const qsizetype rest = anzahl - aus.size();
        if (rest > 0)
            aus.append(hinten.mid(von + aus.size() - vorn.size(), rest));
        return aus;
    }

    /// First `zeichen` at or after `ab`, or -1.
    [[nodiscard]] qsizetype indexOf(QChar zeichen, qsizetype ab = 0) const
    {
        ab = qMax<qsizetype>(ab, 0);
        if (ab < vorn.size()) {
            if (const qsizetype p = vorn.indexOf(zeichen, ab); p >= 0)
                return p;
            ab = vorn.size();
        }
        const qsizetype p = hinten.indexOf(zeichen, ab - vorn.size());
        return p < 0 ? -1 : p + vorn.size();
    }
    /// First `nadel` that starts at or after `ab` and ends at or before `bis` (-1: the end), or -1.
    [[nodiscard]] qsizetype indexOf(QStringView nadel, qsizetype ab = 0, qsizetype bis = -1) const;
};

}  // namespace warmex
