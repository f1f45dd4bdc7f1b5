/*
 * Stands in for Qt's message output while an AnzeigeWaechter lives. The constructor creates a list
 * and installs fange, which stores non-fatal messages there and ends the process on a fatal one.
 * The destructor restores the default handler and replays the list in order. The list is one
 * file-wide pointer, so watchers must not overlap.
 */
#include "app/anzeigewaechter.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdlib>

#include "common/logbuch.h"

namespace warmex {

namespace {

struct Gehalten {
    QtMsgType art;
    QByteArray kategorie;
    QString text;
};

// The message handler is a plain function; what it holds lives here while a watcher does.
QList<Gehalten>* gehalten = nullptr;

void fange(QtMsgType art, const QMessageLogContext& kontext, const QString& text)
{
    // This has to end the process here: once a handler returns from a fatal message, Qt aborts by
    // itself.
    if (art == QtFatalMsg) {
        Logbuch::standard().schreibe(keineAnzeigeMeldung());
        // No abort, no core dump: the program has nothing open yet that wants cleaning up.
        std::_Exit(2);
    }
    // The category is copied because the context's pointer need not outlive this call.
    if (gehalten)
        gehalten->append({art, QByteArray(kontext.category ? kontext.category : ""), text});
}

}  // namespace

QString keineAnzeigeMeldung()
{
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString grund;
    if (x11.isEmpty() && wayland.isEmpty()) {
        grund = QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set");
    } else {
        // Both variables may be set, and then both are named, joined by "or".
        QStringList namen;
        if (!x11.isEmpty())
            namen << QStringLiteral("DISPLAY=") + x11;
        if (!wayland.isEmpty())
            namen << QStringLiteral("WAYLAND_DISPLAY=") + wayland;
        grund = QStringLiteral("cannot open ") + namen.join(QStringLiteral(" or "));
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            grund += QStringLiteral(" (QT_QPA_PLATFORM=%1)").arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
    }
    return QStringLiteral("no display: ") + grund + QStringLiteral("; --headless runs without a window");
}

AnzeigeWaechter::AnzeigeWaechter()
{
    // The list exists before the handler can be called.
    gehalten = new QList<Gehalten>;
    qInstallMessageHandler(fange);
}

AnzeigeWaechter::~AnzeigeWaechter()
{
    // The default handler returns first, or the replay below would land in fange again.
    qInstallMessageHandler(nullptr);
    const QList<Gehalten> liste = std::move(*gehalten);
    delete gehalten;
    gehalten = nullptr;
    for (const Gehalten& g : liste) {
        // File, line and function were not kept, so they are null; the category pointer stays
        // valid as long as liste does.
        const QMessageLogContext kontext(nullptr, 0, nullptr, g.kategorie.constData());
        qt_message_output(g.art, kontext, g.text);
    }
}

}  // namespace warmex
