/*
 * Builds the module navigation over the shared page editor and moves through the module list
 * handed in by setModuliPagina. A move first runs the current box's leave check and offers to save
 * any changes. It then checks the bounds, advances the position, updates the caption and reloads
 * through caricadati; if the load throws, the old position and caption come back. The save button
 * deletes the current module while the delete box is ticked, and saves otherwise; it then emits
 * moduliCambiati and leaves. Every exit purges the prospetto's empty modules.
 */
#include "pages/common/moduleeditor.h"

#include "core/errors.h"
#include "core/globals.h"
#include "declaration/storage/moduli.h"
#include "pages/common/routinepagina.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

namespace pages {

ModuleEditor::ModuleEditor(core::Archivio &archivio, const EditorSetup &setup, QWidget *parent)
    : PageEditor(archivio, setup, parent)
{
    // Every control of the right-hand column is placed from this x, which stays 1485 twips inside
    // the normal width: with a normalWidth of 15000 the frame starts at 13515 and the delete box
    // at 13695.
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
                               QStringLiteral("\u25C0"), {0, 0, 600, 405});
    m.cmdFwdPiccolo = pulsante(c.fraPiccolo, QStringLiteral("cmdFwdPiccolo"),
                               QStringLiteral("\u25B6"), {0, 0, 600, 405});
    // The arrows show no word: their tips and their names for a screen reader give it.
    m.cmdRwdPiccolo->setToolTip(QStringLiteral("Indietro"));
    m.cmdRwdPiccolo->setAccessibleName(QStringLiteral("Indietro"));
    m.cmdFwdPiccolo->setToolTip(QStringLiteral("Avanti"));
    m.cmdFwdPiccolo->setAccessibleName(QStringLiteral("Avanti"));
    // Tab goes from the save button to Avanti, then to Indietro; only on a normal screen does it
    // continue to the delete box and the exit.
    setTabOrder(c.SSC_Memorizza, m.cmdFdw);
    setTabOrder(m.cmdFdw, m.cmdRwd);
    if (core::schermoPiccolo()) {
        // The right-hand column lies outside the compact window: the delete box joins the
        // compact set, so that a module can be deleted on a small screen too.
        m.Frame2->hide();
        disponiCompatto({c.SSC_MemorizzaPiccolo, m.cmdRwdPiccolo, m.cmdFwdPiccolo, m.chkCancella,
                         c.SSC_ExitPiccolo, c.cmdUnder0});
    } else {
        setTabOrder(m.cmdRwd, m.chkCancella);
        setTabOrder(m.chkCancella, c.SSC_Exit);
        // On a normal screen the delete box stays in the right-hand column, so the compact set
        // leaves it out.
        disponiCompatto({c.SSC_MemorizzaPiccolo, m.cmdRwdPiccolo, m.cmdFwdPiccolo,
                         c.SSC_ExitPiccolo, c.cmdUnder0});
    }

    // stateChanged fires on ticking and on unticking alike, so the save buttons' caption always
    // follows the box.
    connect(m.chkCancella, &QCheckBox::stateChanged, this, [this] { chkCancella_Click(); });
    // Both sizes of each arrow run the same move inside eseguiMostrando. A load error that sposta
    // rethrows when leaveOnFailedMove is off ends up there.
    connect(m.cmdFdw, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloSuccessivo(); }); });
    connect(m.cmdFwdPiccolo, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloSuccessivo(); }); });
    connect(m.cmdRwd, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloPrecedente(); }); });
    connect(m.cmdRwdPiccolo, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { moduloPrecedente(); }); });
}

// The position is not checked here. moduloCorrente reads 0 for a position outside the list, and
// moduloDaCaricare throws for it.
void ModuleEditor::setModuliPagina(const QList<int> &moduli, int indexModuli)
{
    m_moduliPagina = moduli;
    m_indexModuli = indexModuli;
}

int ModuleEditor::moduloCorrente() const
{
    // QList::value gives the default for an index out of range: for the list {4, 7}, index 1 gives
    // 7 and index 2 gives 0.
    return m_moduliPagina.value(m_indexModuli, 0);
}

int ModuleEditor::moduloDaCaricare() const
{
    // Unlike moduloCorrente, a position outside the list is an error, so that no load is asked for
    // module 0.
    if (m_indexModuli < 0 || m_indexModuli >= m_moduliPagina.size())
        throw core::errors::AppError(core::errors::SubscriptOutOfRange,
                                     QStringLiteral("Indice non compreso nell'intervallo"));
    return m_moduliPagina.at(m_indexModuli);
}

QString ModuleEditor::didascaliaCaricata() const
{
    // With index 1 in a list of three modules this gives " Modulo 2 di 3". The leading blank is
    // there because sposta appends it to tag().
    return QStringLiteral(" Modulo ") + QString::number(contModulo()) + QStringLiteral(" di ") +
           QString::number(cModMAX());
}

void ModuleEditor::chkCancella_Click()
{
    // memorizzaClick reads the same box to choose between delete and save, so both save buttons
    // name what that click will do.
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
    // The box being edited gets its pending leave check before invariata reads the page.
    verificaCasellaCorrente();
    if (!invariata()) {
        // Answering No moves on without saving.
        if (platform::msgBox(domandaModifiche(), platform::vbYesNo + platform::vbQuestion) ==
            platform::vbYes) {
            // A save that did not complete (refused, failed, declined, blocked) keeps the module
            // on screen, with what was typed.
            const EsitoSalvataggio esito = memorizzaDati();
            if (esito != EsitoSalvataggio::Salvato && esito != EsitoSalvataggio::NessunaModifica)
                return;
        }
    }
    const int indice = m_indexModuli;
    const int nuovo = indice + passo;
    // With three modules, index 2 plus 1 gives 3, which is refused by cModMAX() <= 3. Index 0
    // minus 1 gives -1, which is refused too. Both messages speak of the maximum limit.
    if (passo > 0 ? cModMAX() <= nuovo : nuovo < 0) {
        platform::msgBox((passo > 0 ? limiteAvanti() : QStringLiteral("Raggiunto")) +
                             QStringLiteral(" il limite massimo dei moduli memorizzati in "
                                            "archivio (") +
                             QString::number(cModMAX()) + QStringLiteral(")."),
                         platform::vbInformation);
        return;
    }
    // The caption is kept so that a failed load can put it back.
    const QString didascalia = windowTitle();
    // The position and the caption change before caricadati; the catch below restores both if it
    // throws.
    m_indexModuli = nuovo;
    setDidascalia(tag() + didascaliaCaricata());
    try {
        caricadati();
    } catch (const std::exception &error) {
        // A module that does not load leaves the page on the module it shows.
        m_indexModuli = indice;
        setDidascalia(didascalia);
        // With leaveOnFailedMove off, the error goes back to the caller, which is the button's
        // eseguiMostrando. With it on, the error is shown, caricamentoFallito turns true and the
        // editor leaves.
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
    // A save declined, refused or failed keeps the editor open with what was typed.
    bool compiuto = false;
    // A throw inside the body leaves compiuto false, so an error keeps the editor open just as a
    // declined save does.
    core::errors::eseguiMostrando([&] {
        if (m.chkCancella->isChecked()) {
            // The module deleted is moduloCorrente, and any question is asked through
            // platform::chiedi.
            declaration::checks::cancellaModulo(archivio(), chiave(), moduloCorrente(),
                                                nomeTabelleDB(),
                                                declaration::Domande{platform::chiedi});
            compiuto = true;
        } else {
            compiuto = salvataggioLascia(memorizzaDati());
        }
    });
    if (!compiuto)
        return;
    // The signal has its own eseguiMostrando, apart from the save's, and the exit follows after
    // it.
    core::errors::eseguiMostrando([this] { emit moduliCambiati(chiave(), setup().prospetto); });
    esci(true);
}

void ModuleEditor::allUscita(bool)
{
    // The button flag is ignored: every exit purges the prospetto's empty modules, asking any
    // question through platform::chiedi.
    declaration::checks::eliminaModuliVuoti(archivio(), setup().prospetto,
                                            declaration::Domande{platform::chiedi});
}

} // namespace pages
