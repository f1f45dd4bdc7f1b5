#pragma once

#include <QString>
#include <QStringView>

namespace warmex {

/// A text that stands in two pieces, one behind the other: the receive buffer around the place
/// it was last edited. Reading it this way costs nothing; a view holds only while the text is
/// left alone.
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
};

}  // namespace warmex
