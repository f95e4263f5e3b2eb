/*
 * Checks the typed fields of the new-declaration dialog and writes the first 770Testa row of a new
 * declaration. controllaCampi is meant to run on the typed texts before nuovo770 is called.
 * nuovo770 builds parallel lists of column names and values, hands them to
 * declaration::inserisciDichiarazione, then runs the database repair. Every outcome is reported in
 * a message box, and any failure returns 0.
 */
#include "registry/nuovo770.h"

#include "core/errors.h"
#include "core/riparazione.h"
#include "core/values.h"
#include "declaration/storage/archivioregistro.h"
#include "platform/ui.h"

#include <QDateTime>

namespace registry {

bool controllaCampi(int tipo, const QString &codice, const QString &cognomeDenominazione)
{
    if (codice.isEmpty() || cognomeDenominazione.isEmpty()) {
        platform::msgBox(QStringLiteral("Immetti i dati significativi!"), platform::vbExclamation);
        return false;
    }
    // The emptiness check comes first, so only filled fields reach the length tests, and a failed
    // length test returns false without a message. For example, a company code of eleven zeros has
    // the right length but fails on its value.
    switch (tipo) {
    case PersonaFisica:
        return codice.size() == 16;
    case Ditta:
        return codice.size() == 11 && core::values::Val(codice) > 0;
    default:
        return false;
    }
}

qint32 nuovo770(core::Archivio &archivio, int tipo, const QString &codFisc,
                const QString &cognomeDenominazione, const QString &nome)
{
    qint32 key = 0;
    try {
        QStringList colonne{"NumInvio",     "CodFiscDichiarante",      "ProgrModulo",
                            "SpazioUtente", "SpazioUtenteIdentDichia", "CodFiscSoftware",
                            "Conferma",     "DichiarCorrett",          "DichiarIntegr",
                            "EventiEccez"};
        const QString blank = QStringLiteral(" ");
        // valori must stay index-aligned with colonne. There are ten values for the first ten
        // names, and each later += on colonne is matched by as many << on valori.
        QVariantList valori{0, codFisc, 1, blank, blank, blank, 1, 0, 0, 0};
        // Any other tipo adds neither the four name columns nor their values, so those columns
        // stay unwritten.
        if (tipo == PersonaFisica || tipo == Ditta) {
            colonne += {"Tipodit", "Denominazione", "Cognome", "Nome"};
            if (tipo == PersonaFisica)
                valori << "P" << blank << cognomeDenominazione << nome;
            else
                valori << "S" << cognomeDenominazione << blank << blank;
        }
        colonne += {"Creaz", "dataVariaz"};
        valori << "M" << core::values::storedDateTime(QDateTime::currentDateTime());
        key = declaration::inserisciDichiarazione(archivio, codFisc, colonne, valori);
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error);
        return 0;
    }
    // A key of 0 with no exception means the insert wrote nothing; it gets its own message,
    // separate from the error shown by the catch above.
    if (key == 0) {
        platform::msgBox(QStringLiteral("Per il codice fiscale (") + codFisc +
                             QStringLiteral(") risulta già inserito un 770 in archivio.\n"
                                            "Impossibile continuare!"),
                         platform::vbInformation);
        return 0;
    }
    // The repair runs only after a successful insert. If it fails, 0 is returned even though the
    // row is already stored.
    try {
        core::ripristinaDatabase(archivio);
    } catch (const std::exception &error) {
        // The declaration is stored; its empty boxes are filled by the next repair that runs.
        platform::msgBox(core::testoRiparazioneFallita(error));
        return 0;
    }
    platform::msgBox(QStringLiteral("Memorizzazione nuovo 770 effettuata!"),
                     platform::vbInformation);
    return key;
}

} // namespace registry
