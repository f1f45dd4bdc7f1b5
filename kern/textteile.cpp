#include "kern/textteile.h"

namespace warmex {

qsizetype Textteile::indexOf(QStringView nadel, qsizetype ab, qsizetype bis) const
{
    const qsizetype v = vorn.size();
    const qsizetype m = nadel.size();
    if (bis < 0 || bis > size())
        bis = size();
    ab = qMax<qsizetype>(ab, 0);
    if (m == 0)
        return ab <= bis ? ab : -1;
    if (ab + m > bis)
        return -1;
    if (ab < v) {
        if (const qsizetype p = vorn.first(qMin(v, bis)).indexOf(nadel, ab); p >= 0)
            return p;
        // Across the seam: a match that starts in the last m - 1 characters in front of it. The
        // first match in that short stretch is one of those when there is any.
        if (m > 1 && bis > v) {
            const qsizetype von = qMax(ab, v - (m - 1));
            const qsizetype p = mid(von, qMin(bis, v + m - 1) - von).indexOf(nadel);
            if (p >= 0 && von + p < v)
                return von + p;
        }
    }
    if (bis - v < m)
        return -1;
    const qsizetype start = qMax(ab, v) - v;
    const qsizetype p = hinten.first(bis - v).indexOf(nadel, start);
    return p < 0 ? -1 : p + v;
}

}  // namespace warmex
