#include "pages/common/moduleeditor.h"

#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/moduli.h"
#include "pages/common/apripagina.h"
#include "pages/common/routinepagina.h"
#include "platform/ui.h"
#include "registry/frmscelta770.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace pages {

ModuleEditor::ModuleEditor(const EditorSetup &setup, QWidget *parent)
    : PageEditor(setup, parent)
{
    m.indexModuli = campoNascosto(QStringLiteral("indexModuli"));
    m.contModulo = campoNascosto(QStringLiteral("contModulo"));
    m.cModMAX = campoNascosto(QStringLiteral("cModMAX"));

    const int colonnaDestra = setup.normalWidth - 1485;
    m.Frame2 = new QFrame(this);
    m.Frame2->setObjectName(QStringLiteral("Frame2"));
    m.Frame2->setFrameShape(QFrame::Box);
    m.Frame2->setGeometry(pixelRect({colonnaDestra, 1260, 1335, 1635}));
    m.cmdFdw = pulsante(m.Frame2, QStringLiteral("cmdFdw"), QStringLiteral("Avanti \u25B6"),
                        {120, 180, 1095, 645});
    m.cmdRwd = pulsante(m.Frame2, QStringLiteral("cmdRwd"), QStringLiteral("\u25C0 Indietro"),
                        {120, 870, 1095, 645});
    m.chkCancella = new QCheckBox(QStringLiteral("Cancella"), this);
    m.chkCancella->setObjectName(QStringLiteral("chkCancella"));
    m.chkCancella->setGeometry(pixelRect({colonnaDestra + 180, 3135, 1200, 285}));
    m.cmdRwdPiccolo = pulsante(c.fraPiccolo, QStringLiteral("cmdRwdPiccolo"),
                               QStringLiteral("\u25C0"), {120, 840, 900, 345});
    m.cmdFwdPiccolo = pulsante(c.fraPiccolo, QStringLiteral("cmdFwdPiccolo"),
                               QStringLiteral("\u25B6"), {1080, 840, 900, 345});
    c.SSC_ExitPiccolo->setGeometry(pixelRect({2040, 840, 1260, 345}));
    // The right-hand column lies outside the compact window: none of it peeks in.
    if (core::schermoPiccolo()) {
        m.Frame2->hide();
        m.chkCancella->hide();
    }

    setTabOrder(c.SSC_MemorizzaPiccolo, m.cmdRwdPiccolo);
    setTabOrder(m.cmdRwdPiccolo, m.cmdFwdPiccolo);
    setTabOrder(c.SSC_Memorizza, m.cmdFdw);
    setTabOrder(m.cmdFdw, m.cmdRwd);
    setTabOrder(m.cmdRwd, m.chkCancella);
    setTabOrder(m.chkCancella, c.SSC_Exit);

    connect(m.chkCancella, &QCheckBox::stateChanged, this, [this] { chkCancella_Click(); });
    connect(m.cmdFdw, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloSuccessivo(); }); });
    connect(m.cmdFwdPiccolo, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloSuccessivo(); }); });
    connect(m.cmdRwd, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloPrecedente(); }); });
    connect(m.cmdRwdPiccolo, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloPrecedente(); }); });
}

int ModuleEditor::moduloCorrente() const
{
    const int index = int(core::values::Val(m.indexModuli->text()));
    return moduliPagina().value(index, 0);
}

int ModuleEditor::moduloDaCaricare() const
{
    const int index = int(core::values::Val(m.indexModuli->text()));
    if (index < 0 || index >= moduliPagina().size())
        throw core::errors::AppError(core::errors::SubscriptOutOfRange,
                                     QStringLiteral("Indice non compreso nell'intervallo"));
    return moduliPagina().at(index);
}

bool ModuleEditor::leggiPagina(PageModel &page)
{
    return page.load(core::cnArchivio(), tabella(), chiave(), moduloDaCaricare());
}

QString ModuleEditor::didascaliaCaricata() const
{
    return QStringLiteral(" Modulo ") +
           QString::number(int(core::values::Val(m.contModulo->text()))) + QStringLiteral(" di ") +
           QString::number(int(core::values::Val(m.cModMAX->text())));
}

void ModuleEditor::chkCancella_Click()
{
    const QString caption =
        m.chkCancella->isChecked() ? QStringLiteral("Cancella") : QStringLiteral("Memorizza");
    c.SSC_Memorizza->setText(caption);
    c.SSC_MemorizzaPiccolo->setText(caption);
}

QString ModuleEditor::limiteAvanti() const
{
    return QStringLiteral("Raggiunto");
}

void ModuleEditor::moduloSuccessivo()
{
    sposta(+1);
}

void ModuleEditor::moduloPrecedente()
{
    sposta(-1);
}

void ModuleEditor::sposta(int passo)
{
    verificaCasellaCorrente();
    if (!confrontaTag(this, false)) {
        if (platform::msgBox(domandaModifiche(), platform::vbYesNo + platform::vbQuestion) ==
            platform::vbYes) {
            // A save that did not complete (refused, failed, declined, blocked) keeps the module
            // on screen, with what was typed.
            const EsitoSalvataggio esito = memorizzaDati();
            if (esito != EsitoSalvataggio::Salvato && esito != EsitoSalvataggio::NessunaModifica)
                return;
        }
    }
    const int nuovo = int(core::values::Val(m.indexModuli->text())) + passo;
    const int massimo = int(core::values::Val(m.cModMAX->text()));
    if (passo > 0 ? massimo <= nuovo : nuovo < 0) {
        platform::msgBox((passo > 0 ? limiteAvanti() : QStringLiteral("Raggiunto")) +
                             QStringLiteral(" il limite massimo dei moduli memorizzati in "
                                            "archivio (") +
                             m.cModMAX->text() + QStringLiteral(")."),
                         platform::vbInformation);
        return;
    }
    const QString indice = m.indexModuli->text();
    const QString contatore = m.contModulo->text();
    const QString didascalia = windowTitle();
    m.contModulo->setText(QString::number(int(core::values::Val(contatore)) + passo));
    setDidascalia(tag() + didascaliaCaricata());
    m.indexModuli->setText(QString::number(nuovo));
    try {
        caricadati();
    } catch (const std::exception &error) {
        // A module that does not load leaves the page on the module it shows.
        m.indexModuli->setText(indice);
        m.contModulo->setText(contatore);
        setDidascalia(didascalia);
        if (!setup().leaveOnFailedMove)
            throw;
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" - ")));
        m_caricamentoFallito = true;
        esci(true);
    }
}

void ModuleEditor::memorizzaClick()
{
    verificaCasellaCorrente();
    bool rifiutato = false;
    core::errors::eseguiMostrando([&] {
        if (m.chkCancella->isChecked())
            declaration::checks::cancellaModulo(chiave(), moduloCorrente(), nomeTabelleDB());
        else
            rifiutato = memorizzaDati() == EsitoSalvataggio::Rifiutato;
    });
    if (rifiutato)
        return;
    core::errors::eseguiMostrando([this] {
        if (registry::frmScelta770 *registro = registry::scelta770())
            registro->myComboFill(registro->listaModuli(setup().prospetto), nomeTabelleDB(),
                                  chiave());
    });
    esci(true);
}

void ModuleEditor::allUscita(bool)
{
    declaration::checks::eliminaModuliVuoti(setup().prospetto, true);
}

} // namespace pages
