/*
 * Reports a fatal error through two replaceable hooks of the environment, giving each a default
 * only while it is empty.
 */
#include "kern/widgets/meldung.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "kern/umgebung.h"

namespace warmex {

void zeigeFehlerUndEnde(Umgebung& umgebung, const QString& text, const QStringList& logZeilen, const QString& titel)
{
    for (const QString& zeile : logZeilen)
        umgebung.logbuch.schreibe(zeile);
    // Calling an empty std::function would throw.
    setzeStandardMeldungen(umgebung);
    umgebung.fehlerAnzeige(text, titel);
    // Control comes back to the caller when the hook only records the status.
    umgebung.beenden(1);
}

void setzeStandardMeldungen(Umgebung& umgebung)
{
    if (!umgebung.fehlerAnzeige) {
        umgebung.fehlerAnzeige = [](const QString& text, const QString& titel) {
            QMessageBox box(QMessageBox::NoIcon, titel.isEmpty() ? QStringLiteral("Warmex") : titel, text,
                            QMessageBox::Ok);
            // The default, Qt::AutoText, would render a text that looks like HTML.
            box.setTextFormat(Qt::PlainText);
            box.exec();
        };
    }
    if (!umgebung.beenden)
        umgebung.beenden = [](int status) { std::exit(status); };
}

}  // namespace warmex
