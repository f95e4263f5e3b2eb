#include "pages/common/apripagina.h"

#include "core/errors.h"
#include "pages/common/pageeditor.h"
#include "pages/common/routinepagina.h"
#include "platform/ui.h"
#include "registry/frmscelta770.h"

#include <QComboBox>

namespace pages {
namespace {

QList<int> &moduli()
{
    static QList<int> list;
    return list;
}

} // namespace

const QList<int> &moduliPagina()
{
    return moduli();
}

void setModuliPagina(const QList<int> &list)
{
    moduli() = list;
}

void apriPagina(const QString &denominazione, const QString &codiceFiscale, qint32 chiave,
                PageEditor &maschera, const QString &titolo, QComboBox *listaModuli,
                int numeroVoci)
{
    try {
        const QString base = titolo + QStringLiteral(" Ditta: ") + denominazione
                             + QStringLiteral(" (") + codiceFiscale + ')';
        maschera.setTag(base);
        maschera.setDidascalia(base);
        maschera.setCampo(QStringLiteral("c770"), QString::number(chiave));
        if (chiave == 0)
            return;
        if (listaModuli) {
            const int scelto = listaModuli->currentIndex();
            if (scelto < 0)
                return;
            if (numeroVoci == 0 || listaModuli->itemData(scelto).toInt() == 0)
                return;
            maschera.setCampo(QStringLiteral("indexModuli"), QString::number(scelto));
            maschera.setCampo(QStringLiteral("contModulo"), QString::number(scelto + 1));
            // Read from the item data: the selection of the register's list is not touched.
            QList<int> lista;
            for (int i = 0; i < numeroVoci; ++i)
                lista << listaModuli->itemData(i).toInt();
            setModuliPagina(lista);
            maschera.setCampo(QStringLiteral("cModMAX"), QString::number(numeroVoci));
        }
        maschera.caricadati();
        confrontaTag(&maschera, true);
        maschera.focusIniziale();
        platform::showModal(&maschera);
        if (registry::frmScelta770 *registro = registry::scelta770())
            registro->riempiCombo(chiave);
    } catch (const std::exception &error) {
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" - ")));
    }
}

} // namespace pages
