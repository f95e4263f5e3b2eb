#include "app/percgene.h"

#include "core/archivio.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "platform/savefile.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTreeView>
#include <QVBoxLayout>

namespace app {
namespace {

// Two folders are the same when their cleaned paths are (Linux paths keep their case).
bool stessaCartella(const QString &a, const QString &b)
{
    return QDir::cleanPath(a.trimmed()) == QDir::cleanPath(b.trimmed());
}

// Linux has no drives: the folder list is a folder tree, the file list shows the archives
// ("*.mdb") of the folder chosen in it; config.dat gets two blanks in place of the drive.
class Percgene : public QWidget
{
public:
    Percgene(core::Archivio &archivio, printing::ArchivioRapporti &rapporti)
        : m_archivio(archivio)
        , m_rapporti(rapporti)
    {
        setObjectName(QStringLiteral("Percgene"));
        buildControls();
        Form_Load();
    }

private:
    struct Controls
    {
        QLabel *SSPanel1 = nullptr;
        QLabel *Label3 = nullptr;
        QLabel *LabPath = nullptr;
        QRadioButton *inmod1 = nullptr; // "Standard"
        QLabel *lbStandard = nullptr;   // where "Standard" is
        QRadioButton *inmod2 = nullptr; // "Personalizzato"
        QLabel *Labca = nullptr;
        QTreeView *Dir1 = nullptr;
        QListWidget *File1 = nullptr;
        QPushButton *SSC_MemorizzaPath = nullptr;
        QPushButton *SSC_Rientra = nullptr;
    };

    void buildControls()
    {
        c.SSPanel1 =
            new QLabel(QStringLiteral("DEFINIZIONE DELL'UNITA' E PERCORSO ARCHIVI DATI"), this);
        c.SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
        c.SSPanel1->setAlignment(Qt::AlignCenter);
        c.Label3 = new QLabel(QStringLiteral("Percorso attuale"), this);
        c.Label3->setObjectName(QStringLiteral("Label3"));
        c.LabPath =
            new masterdata::EtichettaAccorciata(this); // a long path must not widen the form
        c.LabPath->setObjectName(QStringLiteral("LabPath"));
        c.inmod1 = new QRadioButton(QStringLiteral("Standard"), this);
        c.inmod1->setObjectName(QStringLiteral("inmod(1)"));
        // "Standard" says which folder it is.
        c.lbStandard = new masterdata::EtichettaAccorciata(this);
        c.lbStandard->setObjectName(QStringLiteral("lbStandard"));
        c.lbStandard->setText(QStringLiteral("(") + cartellaStandard() + QStringLiteral(")"));
        c.inmod1->setToolTip(masterdata::suggerimentoSemplice(
            QStringLiteral("La cartella standard degli archivi: ") + cartellaStandard()));
        c.inmod2 = new QRadioButton(QStringLiteral("Personalizzato"), this);
        c.inmod2->setObjectName(QStringLiteral("inmod(2)"));
        c.Labca = new QLabel(QStringLiteral("Cartella"), this);
        c.Labca->setObjectName(QStringLiteral("Labca"));

        m_cartelle = new QFileSystemModel(this);
        m_cartelle->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_cartelle->setRootPath(QDir::rootPath());
        c.Dir1 = new QTreeView(this);
        c.Dir1->setObjectName(QStringLiteral("Dir1"));
        c.Dir1->setModel(m_cartelle);
        for (int colonna = 1; colonna < m_cartelle->columnCount(); ++colonna)
            c.Dir1->hideColumn(colonna);
        c.Dir1->header()->hide();
        c.Dir1->setSortingEnabled(true); // folders in order of name
        c.Dir1->sortByColumn(0, Qt::AscendingOrder);
        c.File1 = new QListWidget(this);
        c.File1->setObjectName(QStringLiteral("File1"));
        c.File1->setSelectionMode(QAbstractItemView::NoSelection);

        c.SSC_MemorizzaPath = new QPushButton(QStringLiteral("Mem. percorso"), this);
        c.SSC_MemorizzaPath->setObjectName(QStringLiteral("SSC_MemorizzaPath"));
        c.SSC_Rientra = new QPushButton(QStringLiteral("Rientra"), this);
        c.SSC_Rientra->setObjectName(QStringLiteral("SSC_Rientra"));

        auto *attuale = new QHBoxLayout;
        attuale->addWidget(c.Label3);
        attuale->addWidget(c.LabPath, 1);
        auto *opzioni = new QHBoxLayout;
        opzioni->addWidget(c.inmod1);
        opzioni->addWidget(c.lbStandard, 1);
        opzioni->addWidget(c.inmod2);
        auto *liste = new QGridLayout;
        liste->addWidget(c.Labca, 0, 0);
        liste->addWidget(c.Dir1, 1, 0);
        liste->addWidget(c.File1, 1, 1);
        liste->setColumnStretch(0, 2);
        liste->setColumnStretch(1, 1);
        auto *pulsanti = new QHBoxLayout;
        pulsanti->addStretch();
        pulsanti->addWidget(c.SSC_MemorizzaPath);
        pulsanti->addWidget(c.SSC_Rientra);
        auto *principale = new QVBoxLayout(this);
        principale->addWidget(c.SSPanel1);
        principale->addLayout(attuale);
        principale->addLayout(opzioni);
        principale->addLayout(liste, 1);
        principale->addLayout(pulsanti);
        resize(720, 480);
        // "Standard" hides the folder lists: the buttons stay where they are.
        for (QWidget *lista : std::initializer_list<QWidget *>{c.Labca, c.Dir1, c.File1})
            masterdata::tieniPosto(lista);

        masterdata::quandoScelta(c.inmod1, [this] { inmod_Click(); });
        masterdata::quandoScelta(c.inmod2, [this] { inmod_Click(); });
        connect(m_cartelle, &QFileSystemModel::directoryLoaded, this, [this](const QString &letta) {
            if (!m_daMostrare.isEmpty() &&
                (m_daMostrare == letta || m_daMostrare.startsWith(QDir(letta).absolutePath())))
                mostraCartella(m_daMostrare);
        });
        // The model sorts and adds the rows it reads in batches, later than the load it reports:
        // each moves the rows under the view. The chosen folder, when it was in sight, stays so,
        // with no scroll at all while it still is (the user may be opening another folder).
        const auto ricorda = [this] {
            const QModelIndex scelta = c.Dir1->currentIndex();
            m_sceltaInVista = scelta.isValid() &&
                              c.Dir1->viewport()->rect().intersects(c.Dir1->visualRect(scelta));
        };
        const auto riporta = [this] {
            if (m_sceltaInVista)
                c.Dir1->scrollTo(c.Dir1->currentIndex(), QAbstractItemView::EnsureVisible);
        };
        connect(m_cartelle, &QAbstractItemModel::layoutAboutToBeChanged, this, ricorda);
        connect(m_cartelle, &QAbstractItemModel::rowsAboutToBeInserted, this, ricorda);
        connect(m_cartelle, &QAbstractItemModel::layoutChanged, this, riporta);
        connect(m_cartelle, &QAbstractItemModel::rowsInserted, this, riporta);
        connect(c.Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { Dir1_Change(m_cartelle->filePath(current)); });
        connect(c.SSC_MemorizzaPath, &QPushButton::clicked, this,
                &Percgene::SSC_MemorizzaPath_Click);
        connect(c.SSC_Rientra, &QPushButton::clicked, this, &QWidget::close);
    }

    void Form_Load()
    {
        QApplication::restoreOverrideCursor();
        core::errors::eseguiMostrando(core::leggiConfigurazione);
        c.LabPath->setText(core::cartellaArchivi());
        // A stored folder that no longer exists stays the choice until the user makes another:
        // the tree only opens where the folder was, and "Mem. percorso" then says it is missing
        // rather than store a folder nobody chose.
        if (!scegliCartella(core::cartellaArchivi())) {
            m_cartella = core::cartellaArchivi().trimmed();
            mostraCartella(cartellaEsistente(m_cartella));
        }
        m_cartellaIniziale = c.LabPath->text();
        masterdata::titoloFinestra(QStringLiteral("Configurazione path dbase"), this);
        masterdata::tieniNelloSchermo(this);

        masterdata::coloraTesto(c.inmod2, QColor(255, 0, 0));
        // Opening on the folder that is stored: "Mem. percorso" pressed at once keeps it.
        if (stessaCartella(m_cartellaIniziale, cartellaStandard()))
            c.inmod1->setChecked(true);
        else
            c.inmod2->setChecked(true);
    }

    // Points the tree at `cartella`; False when it does not exist.
    bool scegliCartella(const QString &cartella)
    {
        if (cartella.trimmed().isEmpty() || !QFileInfo(cartella.trimmed()).isDir())
            return false;
        const QModelIndex indice = m_cartelle->index(QDir::cleanPath(cartella.trimmed()));
        if (!indice.isValid())
            return false;
        c.Dir1->setCurrentIndex(indice);
        mostraCartella(m_cartelle->filePath(indice));
        Dir1_Change(m_cartelle->filePath(indice));
        return true;
    }

    // Scrolls the tree to `cartella` (without choosing it), now and again as the folders above
    // it load: the model reads folders in the background, and each one read moves the rows.
    void mostraCartella(const QString &cartella)
    {
        m_daMostrare = QDir::cleanPath(cartella);
        const QModelIndex indice = m_cartelle->index(m_daMostrare);
        if (indice.isValid())
            c.Dir1->scrollTo(indice, QAbstractItemView::PositionAtCenter);
    }

    // The nearest folder that exists at or above `cartella`.
    static QString cartellaEsistente(const QString &cartella)
    {
        QDir dir(QDir::cleanPath(cartella.isEmpty() ? QDir::rootPath() : cartella));
        while (!dir.exists() && !dir.isRoot() && dir.cdUp())
            ;
        return dir.exists() ? dir.absolutePath() : QDir::rootPath();
    }

    void Dir1_Change(const QString &cartella)
    {
        m_cartella = cartella;
        c.File1->clear();
        const QDir dir(cartella);
        c.File1->addItems(dir.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name));
    }

    void inmod_Click()
    {
        const bool standard = c.inmod1->isChecked();
        if (!standard) {
            masterdata::coloraTesto(c.inmod2, masterdata::coloreTestoPulsanti());
            masterdata::coloraTesto(c.inmod1, QColor(255, 128, 128));
        }
        c.Labca->setVisible(!standard);
        c.Dir1->setVisible(!standard);
        c.File1->setVisible(!standard);
    }

    void SSC_MemorizzaPath_Click()
    {
        core::errors::eseguiMostrando([this] { memorizzaPercorso(); });
    }

    void memorizzaPercorso()
    {
        // Only a folder whose archive the next start will open is stored: anything else is
        // refused with its reason before config.dat is touched.
        const bool standard = c.inmod1->isChecked();
        const QString nome = standard
                                 ? QStringLiteral("la cartella Standard, ") + cartellaStandard() +
                                       QStringLiteral(",")
                                 : QStringLiteral("la cartella ") + QDir::cleanPath(m_cartella);
        if ((standard && !scegliCartella(cartellaStandard())) || m_cartella.isEmpty() ||
            !QFileInfo(QDir::cleanPath(m_cartella)).isDir()) {
            rifiuta(nome + QStringLiteral(" non esiste."));
            return;
        }
        const QString cartella = QDir::cleanPath(m_cartella);
        const QString database = core::databaseNellaCartella(cartella);
        if (!QFileInfo(database).exists() && !QFileInfo(database).isSymLink()) {
            rifiuta(nome + QStringLiteral(" non contiene l'archivio TelvaroDB.mdb."));
            return;
        }
        try {
            core::Archivio::verifica(database);
        } catch (const std::exception &error) {
            rifiuta(QStringLiteral("l'archivio ") + database +
                    QStringLiteral(" non si può usare (") + core::errors::descriptionOf(error) +
                    QStringLiteral(")."));
            return;
        }

        // Written whole or not at all: a broken config.dat would stop the next start.
        const QString riga = QStringLiteral("  ") + cartella;
        QSaveFile file(core::fileProgramma(QStringLiteral("config.dat")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write((riga + QStringLiteral("\r\n")).toUtf8()) < 0 ||
            !platform::commitWhole(file))
            throw core::errors::fileError(file, QStringLiteral("Impossibile scrivere ") +
                                                    file.fileName());
        core::setConfigurazione(riga);
        c.LabPath->setText(core::cartellaArchivi());

        if (stessaCartella(m_cartellaIniziale, c.LabPath->text())) {
            platform::msgBox(QStringLiteral("Non hai cambiato la Configurazione iniziale!\r"
                                            "Continui a lavorare sullo stesso database"),
                             platform::vbExclamation);
            return;
        }
        platform::msgBox(QStringLiteral("Hai cambiato la Configurazione !\r"
                                        "Se vuoi rendere operativo il nuovo percorso dati devi "
                                        "ripartire"),
                         platform::vbExclamation);
        core::chiudiDatabase(m_archivio);
        m_rapporti.chiudi();
        platform::endProgram(0);
    }

    // Says why the folder was not stored; the form stays open for another choice.
    static void rifiuta(const QString &motivo)
    {
        platform::msgBox(QStringLiteral("Percorso non memorizzato: ") + motivo +
                             QStringLiteral("\r\nScegli la cartella che contiene l'archivio "
                                            "TelvaroDB.mdb."),
                         platform::vbExclamation);
    }

    core::Archivio &m_archivio;
    printing::ArchivioRapporti &m_rapporti;
    Controls c;
    QFileSystemModel *m_cartelle = nullptr;
    QString m_cartella;           // the folder chosen in the tree
    QString m_daMostrare;         // the folder the tree is scrolled to
    bool m_sceltaInVista = false; // the chosen folder's row in sight before the rows moved
    QString m_cartellaIniziale;   // the stored folder when the form opened
};

} // namespace

QString cartellaStandard()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("TelvaroA17/TelvaroDAT"));
}

void mostraPercgene(core::Archivio &archivio, printing::ArchivioRapporti &rapporti)
{
    Percgene form(archivio, rapporti);
    platform::showModal(&form);
}

} // namespace app
