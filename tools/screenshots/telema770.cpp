/*
 * Pictures the telematic supply window twice: with rows 1 and 3 ticked and a description typed,
 * then with the filter set to ElaborateNonInviate.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "declaration/supply/elencoditte.h"
#include "telematic/telema770.h"
#include "telematic/telematico.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

TELVARO_SCREEN(Telema770)
{
    telematic::mostraTelema770(testing::archivio());
    telematic::Telema770 *form = telematic::telema770Aperto();
    auto *lista = form->findChild<QTableView *>("gridDitte");
    // Clicks in the selection column, emitted directly, tick those rows as a user's clicks would.
    for (int row : {1, 3})
        emit lista->clicked(lista->model()->index(row, declaration::supply::ColSelezione));
    form->findChild<QLineEdit *>("txtDescrTelematico")->setText("FORNITURA GIUGNO");
    screenshots::save(form, QStringLiteral("Telema770"));

    // Processed supplies: the protocol of the sending and the choice of the double-click.
    auto *filtro = form->findChild<QComboBox *>("cb770TelematiciFiltro");
    filtro->setCurrentIndex(declaration::supply::ElaborateNonInviate);
    emit filtro->activated(declaration::supply::ElaborateNonInviate);
    screenshots::save(form, QStringLiteral("Telema770-elaborate"));
    // The window was fetched through telema770Aperto rather than built here, so it is deleted once
    // both pictures are saved.
    delete form;
}
