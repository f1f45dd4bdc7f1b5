/*
 * Builds and shows a message box that names the missing folder for the daily files, gives a reason
 * chosen by `ordner.genannt`, and returns while the box is still open.
 */
#include "app/widgets/ordnerhinweis.h"

#include <QDir>
#include <QMessageBox>

#include "app/datenordner.h"

namespace warmex {

QMessageBox* zeigeOrdnerHinweis(QWidget& hauptfenster, const Datenordner& ordner)
{
    const QString warum = ordner.genannt ? QStringLiteral("Warmex legt einen angegebenen Ordner nicht selbst an.")
                                         : QStringLiteral("Warmex konnte ihn nicht anlegen.");
    // Both values go into one arg() call, so a "%2" within the folder's path is not taken for a
    // placeholder.
    const QString text = QStringLiteral("Der Ordner für die Tagesdateien fehlt:\n%1\n\n%2 Solange es ihn nicht gibt, "
                                        "werden keine Tagesdateien geschrieben.")
                             .arg(QDir::toNativeSeparators(ordner.fehlendesArchiv), warum);
    auto* box
        = new QMessageBox(QMessageBox::Information, QStringLiteral("Warmex"), text, QMessageBox::Ok, &hauptfenster);
    box->setObjectName(QStringLiteral("OrdnerHinweis"));
    // The folder's name is data, not markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    // Closing the box deletes it, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

}  // namespace warmex
