#include "pages/sy/frmpagsy.h"

#include "pages/common/apripagina.h"
#include "pages/common/routinepagina.h"
#include "pages/sy/cellesy.h"
#include "platform/ui.h"
#include "shell/common/columns.h"
#include "shell/common/errors.h"
#include "shell/common/values.h"
#include "shell/database.h"

#include <QLineEdit>

namespace pagine {

frmPagSY::frmPagSY(QWidget *parent)
    : ModuleEditor({.formName = QStringLiteral("frmPagSY"),
                    .pages = sy::pagineSY(),
                    .tabCaptions = {QStringLiteral("P1"), QStringLiteral("P2")},
                    .prospetto = columns::ProspettoSY,
                    .pictureInFrame = {30, 120, 0, 0},
                    .normalWidth = 17370,
                    .exitButtons = false},
                   parent)
{}

void frmPagSY::caricadati()
{
    PageModel page = modello();
    page.clear();
    bool trovato = false;
    try {
        const int posizione = int(values::Val(m.indexModuli->text()));
        if (posizione < 0 || posizione >= moduliPagina().size())
            throw errors::AppError(9, QStringLiteral("Indice non compreso nell'intervallo"));
        trovato = sy::leggiModulo(shell::cnArchivio(), chiave(), moduliPagina().at(posizione), page);
    } catch (const std::exception &error) {
        if (!isVisible())
            throw; // apriPagina reports it and does not show the editor
        // The page on screen belongs to the module it came from: it must not stay open under
        // another module's number.
        platform::msgBox(QString::number(errors::numberOf(error)) + QStringLiteral(" - ")
                         + errors::descriptionOf(error));
        esci(true);
        return;
    }
    pulisciMaschera(this);
    if (!trovato)
        return; // the page stays cleared; caption and snapshot stay as they were
    mostraModello(page);
    setDidascalia(tag() + didascaliaCaricata());
    formattaImporti(this);
    confrontaTag(this, true);
}

void frmPagSY::completaRiga(QVariantMap &row) const
{
    row = sy::rigaDaPagina(shell::cnArchivio(), chiave(), moduloCorrente(), modello());
}

void frmPagSY::avvisaRigaMancante() const
{
    platform::msgBox(QStringLiteral("Modulo non trovato in archivio: nessun dato memorizzato!"), 48);
}

} // namespace pagine
