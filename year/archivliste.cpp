#include "year/archivliste.h"

#include <QFileInfo>

#include "common/ansi.h"
#include "common/dateien.h"

namespace warmex {

bool Load_Liste(const QString& pfad, QStringList& liste)
{
    liste.clear();
    // Refused above the cap rather than cut: what is read here may be written back.
    QByteArray bytes;
    if (leseDatei(pfad, GroessteJahresdatei, Uebergroesse::Ablehnen, bytes) != Dateiergebnis::Ok)
        return false;
    liste = textZeilen(vonAnsi(bytes));
    return true;
}

bool Save_Liste(const QString& pfad, const QStringList& liste)
{
    // Only an existing file is replaced; the new content is committed atomically, so a failing
    // write leaves the old file whole.
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile())
        return false;
    QString text;
    for (int i = 0; i < 14; ++i) {
        text += liste.value(i);
        text += u"\r\n";
    }
    return ersetzeDatei(pfad, zuAnsi(text));
}

}  // namespace warmex
