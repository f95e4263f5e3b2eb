/*
 * Shows the screen that imports a 770 text file into the archive and, when asked, also imports the
 * suppliers and the SX credit from the previous year's archive. mostraImportazione opens the
 * screen modally; the constructor builds the controls and puts a default into any empty path box.
 * cmdElabora_Click checks the path and asks for the user's confirmations, then has importaFile
 * read the file while the progress frame counts records, and finally runs the chosen finishing
 * steps and the reordering. m_inCorso, set through inCorso for the whole run, stops a second run
 * or a close from starting while processEvents keeps the window live.
 */
#include "telematic/frmimporta770.h"

#include "core/errors.h"
#include "masterdata/interfaccia.h"
#include "declaration/sx/annoprecedente.h"
#include "declaration/import/importazione.h"
#include "declaration/import/precedente.h"
#include "platform/ui.h"
#include "telematic/telematico.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <utility>

namespace telematic {
namespace {

// The caption text, passed to titoloFinestra whenever the window is shown or activated and when a
// run starts.
const QString Titolo = QStringLiteral("Importa dati 770");

// The default file: what the payroll program hands over.
QString fileImportazionePredefinito()
{
    return QDir::home().filePath(QStringLiteral("Ketrelwin/770s2017.txt"));
}

QString cartellaSfoglia()
{
    return QDir::home().filePath(QStringLiteral("Ketrelwin"));
}

// A path as the import reads it: without the line breaks, the tabs and the blanks around it
// that a copy from a message, a mail or a file manager brings along.
QString percorsoPulito(QString testo)
{
    // A tab before the path and a line break after it are removed here; trimmed then takes the
    // blanks at both ends, while blanks inside the path stay.
    testo.removeIf([](QChar carattere) { return carattere.category() == QChar::Other_Control; });
    return testo.trimmed();
}

// The rule of the path boxes, on the whole text a change would give: a control character is
// never part of a path and goes at once, and so do the blanks before the path; the blanks after
// it go when the box is left (fixup), so that typing a folder name with a blank in it is not
// disturbed.
class ValidatorePercorso : public QValidator
{
public:
    using QValidator::QValidator;

    // Builds the kept text in one pass: a character is dropped when it is a control character, or
    // when it is a blank and nothing has been kept yet. Each dropped character before the cursor
    // moves the cursor back one place. Example: a tab, a blank, then "dati 1 " with the cursor at
    // 9 gives "dati 1 " with the cursor at 7; the inner blank stays, and the trailing one makes
    // the result Intermediate until fixup trims it.
    State validate(QString &input, int &pos) const override
    {
        qsizetype davanti = 0;
        QString pulito;
        pulito.reserve(input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar carattere = input.at(i);
            const bool togli = carattere.category() == QChar::Other_Control ||
                               (pulito.isEmpty() && carattere.isSpace());
            if (!togli)
                pulito += carattere;
            else if (i < pos)
                ++davanti;
        }
        input = pulito;
        pos = int(qMax<qsizetype>(0, pos - davanti));
        return percorsoPulito(input) == input ? Acceptable : Intermediate;
    }

    void fixup(QString &input) const override { input = percorsoPulito(input); }
};

bool conferma(const QString &testo)
{
    // A Yes/No question whose default button is No, so pressing Enter alone cancels; the result is
    // true only for Yes.
    return platform::msgBox(testo, platform::vbYesNo + platform::vbInformation +
                                       platform::vbDefaultButton2) == platform::vbYes;
}

} // namespace

void mostraImportazione(core::Archivio &archivio)
{
    // WA_DeleteOnClose makes Qt delete the form once it is closed; the archive it refers to must
    // outlive it.
    auto *form = new frmImporta770(archivio);
    form->setAttribute(Qt::WA_DeleteOnClose);
    platform::showModal(form);
}

frmImporta770::frmImporta770(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
{
    // The object name also starts every error message that errore shows.
    setObjectName(QStringLiteral("frmImporta770"));
    buildControls();
    // Must run after buildControls, since it writes into the path boxes created there.
    impostaPercorsi();
}

void frmImporta770::buildControls()
{
    auto *menu = new QMenuBar(this);
    c.mnuEsci = menu->addAction(QStringLiteral("&Esci"));
    c.mnuEsci->setObjectName(QStringLiteral("mnuEsci"));
    menu->addAction(QStringLiteral("&?"))->setObjectName(QStringLiteral("mnuHelp"));

    c.FraCUD = new QGroupBox(QStringLiteral("Importa dati da Orvane e 770 anno precedente"), this);
    c.FraCUD->setObjectName(QStringLiteral("FraCUD"));
    auto label = [](const QString &text, const QString &name, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(name);
        return l;
    };
    auto casella = [](const QString &name, const QString &tip, QWidget *parent) {
        auto *box = new QLineEdit(parent);
        box->setObjectName(name);
        box->setToolTip(tip);
        box->setMinimumWidth(380);
        // Each path box gets its own ValidatorePercorso, parented to the box so that it is deleted
        // along with it.
        box->setValidator(new ValidatorePercorso(box));
        return box;
    };
    auto sfoglia = [](const QString &name, const QString &tip, QWidget *parent) {
        auto *button = new QPushButton(QStringLiteral("..."), parent);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setFixedWidth(32);
        return button;
    };
    c.lblTFR3 = label(QStringLiteral("File da importare"), QStringLiteral("lblTFR(3)"), c.FraCUD);
    c.txtPath770 = casella(QStringLiteral("txtPath770"),
                           QStringLiteral("Percorso archivio formato .txt"), c.FraCUD);
    c.cmdPathFile =
        sfoglia(QStringLiteral("cmdPathFile"),
                QStringLiteral("Seleziona il percorso dei dati 770 da importare "), c.FraCUD);

    c.Fra770 = new QGroupBox(QStringLiteral("Importazione dati da 770 precedente"), c.FraCUD);
    c.Fra770->setObjectName(QStringLiteral("Fra770"));
    c.Chk770Fornitore = new QCheckBox(QStringLiteral("Fornitore"), c.Fra770);
    c.Chk770Fornitore->setObjectName(QStringLiteral("Chk770(0)"));
    c.Chk770Fornitore->setToolTip(QStringLiteral(
        "Selezionare per importare i dati del fornitore del 770 dell'anno precedente"));
    c.Chk770Credito = new QCheckBox(QStringLiteral("Credito SX0406 "), c.Fra770);
    c.Chk770Credito->setObjectName(QStringLiteral("Chk770(1)"));
    c.Chk770Credito->setToolTip(
        QStringLiteral("Selezionare per importare l'importo della casella SX05 del 770 dell'anno "
                       "precedente(credito da utilizzare in compensazione)"));
    c.lblTFR0 = label(QStringLiteral("Percorso archivi 770 anno precedente"),
                      QStringLiteral("lblTFR(0)"), c.Fra770);
    c.txtPath770Prec = casella(QStringLiteral("txtPath770Prec"),
                               QStringLiteral("Percorso database 770 anno precedente"), c.Fra770);
    c.cmdPath770Prec = sfoglia(
        QStringLiteral("cmdPath770Prec"),
        QStringLiteral("Seleziona il percorso dell'archivio 770 dell'anno precedente"), c.Fra770);
    // Each path is named by the label over it (a screen reader says it, and messages too); the
    // browse buttons, which show "...", by what they browse for.
    for (auto [etichetta, percorso] :
         {std::pair{c.lblTFR3, c.txtPath770}, std::pair{c.lblTFR0, c.txtPath770Prec}}) {
        etichetta->setBuddy(percorso);
        percorso->setAccessibleName(etichetta->text());
    }
    c.cmdPathFile->setAccessibleName(QStringLiteral("Sfoglia: file da importare"));
    c.cmdPath770Prec->setAccessibleName(
        QStringLiteral("Sfoglia: percorso archivi 770 anno precedente"));
    auto *opzioni = new QGridLayout(c.Fra770);
    opzioni->addWidget(c.Chk770Fornitore, 0, 0);
    opzioni->addWidget(c.Chk770Credito, 0, 1);
    opzioni->addWidget(c.lblTFR0, 1, 0, 1, 3);
    opzioni->addWidget(c.txtPath770Prec, 2, 0, 1, 2);
    opzioni->addWidget(c.cmdPath770Prec, 2, 2);
    opzioni->setColumnStretch(1, 1);

    c.cmdElabora = new QPushButton(QStringLiteral("Elabora"), c.FraCUD);
    c.cmdElabora->setObjectName(QStringLiteral("cmdElabora"));
    c.cmdElabora->setToolTip(QStringLiteral("Esegue l'importazione dei dati 770"));

    c.fraElab = new QGroupBox(c.FraCUD);
    c.fraElab->setObjectName(QStringLiteral("fraElab"));
    c.BarElab = new QProgressBar(c.fraElab);
    c.BarElab->setObjectName(QStringLiteral("BarElab"));
    c.BarElab->setTextVisible(false);
    c.lblCorrente = label(QStringLiteral("0"), QStringLiteral("lblCorrente"), c.fraElab);
    c.lblTutte = label(QStringLiteral("0"), QStringLiteral("lblTutte"), c.fraElab);
    c.lblperc = label(QStringLiteral("0%"), QStringLiteral("lblperc"), c.fraElab);
    // The figures keep their room as they grow: the line does not jump.
    for (QLabel *l : {c.lblCorrente, c.lblTutte, c.lblperc}) {
        // Ten digit widths of room, so counts of up to ten digits never widen their label.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *avanzamento = new QVBoxLayout(c.fraElab);
    avanzamento->addWidget(c.BarElab);
    auto *cifre = new QHBoxLayout;
    cifre->addWidget(new QLabel(QStringLiteral("Record"), c.fraElab));
    cifre->addWidget(c.lblCorrente);
    cifre->addWidget(new QLabel(QStringLiteral("di"), c.fraElab));
    cifre->addWidget(c.lblTutte);
    cifre->addStretch(1);
    cifre->addWidget(c.lblperc);
    avanzamento->addLayout(cifre);
    masterdata::tieniPosto(c.fraElab);
    // Kept hidden until a run starts; cmdElabora_Click shows it.
    c.fraElab->hide();

    auto *griglia = new QGridLayout(c.FraCUD);
    griglia->addWidget(c.lblTFR3, 0, 0, 1, 2);
    griglia->addWidget(c.txtPath770, 1, 0);
    griglia->addWidget(c.cmdPathFile, 1, 1);
    griglia->addWidget(c.Fra770, 2, 0, 1, 2);
    griglia->addWidget(c.cmdElabora, 3, 0, 1, 2, Qt::AlignHCenter);
    griglia->addWidget(c.fraElab, 4, 0, 1, 2);
    griglia->setColumnStretch(0, 1);

    auto *pagina = new QVBoxLayout(this);
    pagina->setMenuBar(menu);
    pagina->addWidget(c.FraCUD);
    // The width is fixed at 560 and the height is whatever the layout needs.
    resize(560, sizeHint().height());

    // The browse buttons pass the cleaned box text as the place to start, so a path pasted with a
    // line break still opens the dialog in the right place.
    connect(c.cmdPathFile, &QPushButton::clicked, this,
            [this] { sfogliaFileTesto(percorsoPulito(c.txtPath770->text())); });
    connect(c.cmdPath770Prec, &QPushButton::clicked, this,
            [this] { sfogliaArchivioPrecedente(percorsoPulito(c.txtPath770Prec->text())); });
    connect(c.cmdElabora, &QPushButton::clicked, this, &frmImporta770::cmdElabora_Click);
    connect(c.mnuEsci, &QAction::triggered, this, &QWidget::close);
}

bool frmImporta770::event(QEvent *e)
{
    // Sets the caption each time the window is shown or comes to the front.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        masterdata::titoloFinestra(Titolo, this);
    return QWidget::event(e);
}

void frmImporta770::closeEvent(QCloseEvent *e)
{
    // The file and the firm being written belong to the run: it ends before the screen does.
    if (m_inCorso)
        e->ignore();
    else
        QWidget::closeEvent(e);
}

void frmImporta770::impostaPercorsi()
{
    // Only empty boxes get a default, so a path already in a box is kept.
    if (c.txtPath770->text().isEmpty())
        c.txtPath770->setText(QDir::toNativeSeparators(fileImportazionePredefinito()));
    if (c.txtPath770Prec->text().isEmpty())
        c.txtPath770Prec->setText(declaration::sx::percorsoArchivioPrecedente());
}

void frmImporta770::sfogliaFileTesto(const QString &proposto)
{
    // An empty box opens the dialog on the default folder. A cancelled dialog returns empty text
    // and leaves the box unchanged.
    const QString scelto = platform::ui().openFileName(
        QString(), proposto.isEmpty() ? cartellaSfoglia() : proposto,
        QStringLiteral("File telematici (*.txt *.text);;Tutti i file (*)"));
    if (!scelto.isEmpty())
        c.txtPath770->setText(scelto);
}

void frmImporta770::sfogliaArchivioPrecedente(const QString &proposto)
{
    const QString scelto =
        platform::ui().openFileName(QString(), proposto.isEmpty() ? cartellaSfoglia() : proposto,
                                    QStringLiteral("File mdb (*.mdb)"));
    if (!scelto.isEmpty())
        c.txtPath770Prec->setText(scelto);
}

void frmImporta770::mostraAvanzamento(qint32 fatti, qint32 totale, bool sempre)
{
    // Redraws only when m_ritmo.adesso says it is time, unless sempre forces it; the final draw of
    // each run uses sempre.
    if (!m_ritmo.adesso(fatti, totale) && !sempre)
        return;
    // Computed in 64 bits, since fatti times 100 would overflow 32 bits past about 21 million
    // records. Example: 3 of 8 gives 37, and a total of 0 gives 0 rather than a division by zero.
    const qint64 percento = totale > 0 ? qint64(fatti) * 100 / totale : 0;
    // Capped at totale, which is the top of the bar's range.
    c.BarElab->setValue(qMin(fatti, totale));
    c.lblCorrente->setText(QString::number(fatti));
    c.lblperc->setText(QString::number(percento) + QLatin1Char('%'));
    // Lets the window repaint during the run, but it also delivers clicks and close requests,
    // which is why inCorso and closeEvent guard against them.
    platform::processEvents();
}

void frmImporta770::inCorso(bool attivo)
{
    // Disables Elabora and Esci for the run; m_inCorso is what cmdElabora_Click and closeEvent
    // check.
    m_inCorso = attivo;
    c.cmdElabora->setEnabled(!attivo);
    c.mnuEsci->setEnabled(!attivo);
}

void frmImporta770::errore(const std::exception &error)
{
    // Hides the progress bar, then shows the screen name followed by the error's number and
    // description on separate lines.
    c.BarElab->hide();
    platform::msgBox(objectName() + QStringLiteral(" - CmdElabora - Errore = ") +
                         core::errors::numeroEDescrizione(error, QStringLiteral("\r\n")),
                     platform::vbInformation);
}

void frmImporta770::cmdElabora_Click()
{
    // Stops a second click that processEvents delivers during a run.
    if (m_inCorso)
        return;
    masterdata::titoloFinestra(Titolo, this);
    // The box shows the path that is read, as leaving it would have left it.
    const QString percorso = percorsoPulito(c.txtPath770->text());
    c.txtPath770->setText(percorso);
    if (percorso.isEmpty()) {
        platform::msgBox(QStringLiteral("Fornire un percorso archivio telematico 770!"),
                         platform::vbCritical);
        return;
    }
    const QFileInfo file(percorso);
    // isFile is false both for a missing path and for a folder.
    if (!file.isFile()) {
        platform::beep();
        platform::msgBox(QStringLiteral("Percorso archivio errato o inesistente!!"));
        return;
    }
    // Three questions, each able to stop the run before anything is written: one for the main
    // import, then one for each ticked option.
    if (!conferma(QStringLiteral("Con questa elaborazione saranno importati tutti i dati contenuti "
                                 "nel file di testo \r\n") +
                  percorso +
                  QStringLiteral(".\r\nSe una ditta è già presente saranno cancellati e "
                                 "sostituiti tutti i dati memorizzati!\r\nVuoi continuare?")))
        return;
    if (c.Chk770Fornitore->isChecked() &&
        !conferma(QStringLiteral("Hai flaggato l'importazione dell'anagrafica fornitori anno "
                                 "precedente.\r\nVuoi continuare?")))
        return;
    if (c.Chk770Credito->isChecked() &&
        !conferma(QStringLiteral(
            "Hai flaggato l'importazione dati SX anno precedente.\r\nVuoi continuare?")))
        return;
    // The record count comes from the file size alone. When no count comes back the run stops, and
    // the message says the size is not an exact multiple of 1900 bytes.
    const std::optional<qint32> totale = declaration::supply::numeroRecordImportazione(file.size());
    if (!totale) {
        platform::beep();
        platform::msgBox(QStringLiteral("File telematico errato!!\r\nLa dimensione in byte non è "
                                        "un multiplo esatto di 1900!!\r\nElaborazione annullata"),
                         platform::vbExclamation);
        return;
    }

    // From here on, each return below first calls inCorso(false).
    inCorso(true);
    platform::OverrideCursor occupato;
    c.fraElab->show();
    c.lblTutte->setText(QString::number(*totale));
    c.BarElab->setRange(0, *totale);
    declaration::supply::EsitoImportazione esito;
    // The pace starts afresh for each run.
    m_ritmo = {};
    qint32 ultimo = 0; // the figures the pace may have left undrawn are shown when the run ends
    try {
        esito = declaration::supply::importaFile(
            m_archivio, percorso,
            [](const declaration::supply::AvvisoImportazione &a) {
                // The reader's messages are shown as they arrive, with a beep when the reader asks
                // for one.
                if (a.beep)
                    platform::beep();
                platform::msgBox(a.testo, a.stile);
            },
            [this, &ultimo, totale](qint32 fatti) {
                // Keeps the last count reported, for the final forced draw.
                ultimo = fatti;
                mostraAvanzamento(fatti, *totale);
            },
            declaration::supply::CelleVuote::ComeRipristino);
        // The forced draw shows the last count even when the pace skipped it.
        mostraAvanzamento(ultimo, *totale, true);
    } catch (const std::exception &error) {
        mostraAvanzamento(ultimo, *totale, true);
        // The file could not be read: the run ends here, with its message shown once.
        errore(error);
        inCorso(false);
        return;
    }
    // A stop at a wrong record A, or a file refused whole, ends the run here: the reader has
    // told why, and nothing is tidied.
    if (esito.fermatoAlRecordA || esito.rifiutato) {
        inCorso(false);
        return;
    }

    // Each finishing step runs even when the one before it failed.
    auto passo = [this](const auto &lavoro) {
        // A failure is shown through errore, which also hides the progress bar, and then the next
        // step runs.
        try {
            lavoro();
        } catch (const std::exception &error) {
            errore(error);
        }
    };
    // The previous year's path is cleaned the same way as the main one, but its box is not
    // rewritten.
    const QString precedente = percorsoPulito(c.txtPath770Prec->text());
    // Questions that the finishing steps put to the user go through platform::chiedi.
    const declaration::Domande utente{platform::chiedi};
    if (c.Chk770Fornitore->isChecked())
        passo([&] {
            if (declaration::supply::importaFornitoriPrecedenti(m_archivio, precedente, utente))
                platform::msgBox(QStringLiteral("Si ricorda che bisogna verificare e completare i "
                                                "dati dei fornitori appena importati."),
                                 platform::vbExclamation);
            else
                platform::msgBox(QStringLiteral("Attenzione! Non è stato possibile caricare tutti "
                                                "i fornitori dell'anno precedente!"),
                                 platform::vbExclamation);
        });
    if (c.Chk770Credito->isChecked())
        passo([&] {
            if (!declaration::supply::importaCreditoSX(m_archivio, precedente, utente))
                platform::msgBox(QStringLiteral("Attenzione! Non è stato possibile caricare tutti "
                                                "i crediti SX dell'anno precedente!"),
                                 platform::vbExclamation);
        });
    // The reordering always runs, whichever options are ticked, and it is given the import's
    // outcome.
    passo([&] { declaration::supply::riordinaDopoImportazione(m_archivio, utente, esito); });
    inCorso(false);
    // This closing message appears even when a finishing step has reported an error.
    platform::msgBox(QStringLiteral("Importazione dati terminata !!"));
}

} // namespace telematic
