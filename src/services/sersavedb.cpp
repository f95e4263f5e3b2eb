#include "services/sersavedb.h"

#include "core/archivio.h"
#include "core/copiaarchivio.h"
#include "core/database.h"
#include "core/globals.h"
#include "masterdata/aperturaarchivio.h"
#include "masterdata/interfaccia.h"
#include "core/schema.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace services {
namespace {

const char *const kPassi[] = {"",
                              "Controllo validità tabelle",
                              "Compattamento database",
                              "Controllo perdita record ",
                              "Salvataggio archivio",
                              "Chiusura"};

QString passo(int n)
{
    return QString::fromUtf8(kPassi[n]);
}

// Runs one step; what fails in it is reported with the step as its source.
template <typename Work> void inPasso(int n, Work work)
{
    try {
        work();
    } catch (const ErroreSalvataggio &) {
        throw;
    } catch (const core::errors::AppError &error) {
        throw ErroreSalvataggio(error, passo(n));
    }
}

void rimuovi(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw core::errors::AppError(core::errors::PermissionDenied,
                                     QStringLiteral("Impossibile cancellare ") + path);
}

// Removes `path` only when it is a regular file of this user's with no other name: what a link
// or another user's file there leads to is never touched.
void rimuoviSeProprio(const QString &path)
{
    const QByteArray nome = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(nome.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && info.st_nlink == 1)
        ::unlink(nome.constData());
}

void richiediCartella(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw core::errors::AppError(core::errors::PathNotFound,
                                     QStringLiteral("Percorso non trovato: ") + folder);
}

// The archive held alone from the first check to its replacement: no other instance has it open
// meanwhile (see core::SegnoUso). This instance's own mark (`proprio`) is shared again
// afterwards. `archivio` is the file itself (core::percorsoReale), as the mark names it.
class ArchivioEsclusivo
{
public:
    ArchivioEsclusivo(const QString &archivio, core::SegnoUso *proprio)
    {
        if (proprio && proprio->archivio() == archivio) {
            m_segno = proprio;
        } else {
            m_proprio = std::make_unique<core::SegnoUso>(archivio);
            m_segno = m_proprio.get();
        }
        if (!m_segno->esclusivo())
            throw core::errors::AppError(core::errors::CouldNotSaveLocked,
                                         QStringLiteral("L'archivio è aperto da un'altra istanza "
                                                        "del programma."));
        m_tenuto = true;
    }
    ~ArchivioEsclusivo()
    {
        if (m_tenuto && !m_proprio)
            m_segno->condiviso();
    }
    ArchivioEsclusivo(const ArchivioEsclusivo &) = delete;
    ArchivioEsclusivo &operator=(const ArchivioEsclusivo &) = delete;

private:
    std::unique_ptr<core::SegnoUso> m_proprio;
    core::SegnoUso *m_segno = nullptr;
    bool m_tenuto = false;
};

} // namespace

FileSalvataggio fileSalvataggio()
{
    FileSalvataggio f;
    f.database = core::percorsoDatabase();
    f.compatto = core::fileProgramma(QStringLiteral("TelvaroDAT/Compatto.mdb"));
    f.slotA = core::fileProgramma(QStringLiteral("Salvo/TelvaroDB.mdb"));
    f.slotB = core::fileProgramma(QStringLiteral("Salvo/TelvaroDB1.mdb"));
    f.slotC = core::fileProgramma(QStringLiteral("Salvo/TelvaroDB2.mdb"));
    return f;
}

void salvaFile(const FileSalvataggio &f, const std::function<void(int)> &marca,
               core::SegnoUso *proprio)
{
    // An archive reached through a link: the file itself is backed up and replaced, and the link
    // stays, so that every workstation goes on with the same file.
    const QString database = core::percorsoReale(f.database);
    QMap<QString, qint64> righe;
    std::optional<ArchivioEsclusivo> esclusivo;
    // Any other program too: SQLite's own lock, so that nothing commits into the file that the
    // rename is about to replace.
    std::optional<core::ArchivioBloccato> bloccato;
    marca(1);
    inPasso(1, [&] {
        esclusivo.emplace(database, proprio);
        bloccato.emplace(database);
        const QString esito = bloccato->controllaIntegrita();
        if (esito != QLatin1String("ok"))
            throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                         QStringLiteral("Archivio danneggiato: ") + esito);
        righe = bloccato->contaRighe(core::schema::mainTables());
    });

    marca(2);
    // The compacted copy, written by SQLite by name: in a folder of this user's alone, which
    // goes with it however the backup ends.
    std::optional<QTemporaryDir> lavoro;
    QString compattato;
    inPasso(2, [&] {
        richiediCartella(f.compatto);
        richiediCartella(f.slotA);
        // Left by a backup that was killed: never used, only removed.
        for (const QString &destinazione : {database, f.compatto, f.slotA}) {
            core::FileNuovo::rimuoviResidui(destinazione);
            rimuoviSeProprio(destinazione + QStringLiteral(".nuovo")); // an earlier version's
        }
        rimuovi(f.compatto);
        lavoro.emplace(core::cartellaPrivata(f.compatto));
        compattato = lavoro->filePath(QFileInfo(f.compatto).fileName());
        bloccato->compatta(compattato);
    });

    marca(3);
    inPasso(3, [&] {
        const QString esito = core::controllaIntegrita(compattato);
        if (esito != QLatin1String("ok"))
            throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                         QStringLiteral("Copia compattata danneggiata: ") + esito);
        const QMap<QString, qint64> copiate =
            core::contaRighe(compattato, core::schema::mainTables());
        for (auto it = righe.cbegin(); it != righe.cend(); ++it)
            if (copiate.value(it.key(), -1) != it.value())
                throw core::errors::AppError(core::errors::DiskError,
                                             QStringLiteral("La copia della tabella %1 ha %2 righe "
                                                            "invece di %3")
                                                 .arg(it.key())
                                                 .arg(copiate.value(it.key(), -1))
                                                 .arg(it.value()));
    });

    marca(4);
    inPasso(4, [&] {
        // Every copy is written whole, each new under a name of its own, before anything is
        // replaced: the archive's and the newest copy's with the owner, group and mode that the
        // office gave the archive, the working copy its owner's only.
        core::FileNuovo nuovaCopia = core::preparaCopia(compattato, f.slotA, database);
        core::FileNuovo copiaDiLavoro = core::preparaCopia(compattato, f.compatto);
        core::FileNuovo nuovoArchivio = core::preparaCopia(compattato, database, database);
        nuovoArchivio.mettiAlPosto();
        bloccato.reset();
        esclusivo.reset();
        ruotaCopie(f);
        nuovaCopia.mettiAlPosto();
        copiaDiLavoro.mettiAlPosto();
    });
}

void ruotaCopie(const FileSalvataggio &f)
{
    // Whatever has a slot's name (a link, a pipe) is moved by its name alone, never followed or
    // opened. A read-only mark does not stop a rename, which asks only the folder's rights.
    auto esiste = [](const QString &path) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    };
    auto modificato = [](const QString &path) {
        struct stat info = {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return std::pair(qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec));
    };
    if (!esiste(f.slotA))
        return;
    if (!esiste(f.slotB)) {
        core::mettiAlPosto(f.slotA, f.slotB);
        return;
    }
    if (!esiste(f.slotC)) {
        core::mettiAlPosto(f.slotB, f.slotC);
        core::mettiAlPosto(f.slotA, f.slotB);
        return;
    }
    // The older of B and C gives way; the rename replaces it in one step.
    core::mettiAlPosto(f.slotA, modificato(f.slotB) <= modificato(f.slotC) ? f.slotB : f.slotC);
}

SerSaveDB::SerSaveDB(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_archivio(archivio)
{
    setObjectName(QStringLiteral("SerSaveDB"));
    setWindowTitle(QStringLiteral("Salvataggio database"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    for (int i = 1; i <= 5; ++i) {
        sma[i] = new QLabel(QStringLiteral("\u2714"), this);
        sma[i]->setObjectName(QStringLiteral("sma(%1)").arg(i));
        sma[i]->setFixedWidth(20);
        sma[i]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
        // The mark's place is kept while it is hidden, so the labels do not move.
        masterdata::tieniPosto(sma[i]);
        sma[i]->hide();
        dici[i] = new QLabel(passo(i), this);
        dici[i]->setObjectName(QStringLiteral("dici(%1)").arg(i));
        grid->addWidget(sma[i], i - 1, 0);
        grid->addWidget(dici[i], i - 1, 1);
    }
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);
}

void SerSaveDB::marca(int n)
{
    sma[n]->show();
    dici[n]->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    platform::processEvents();
}

bool SerSaveDB::salvaDatabase()
{
    platform::OverrideCursor cursor;
    const FileSalvataggio f = fileSalvataggio();
    try {
        salvaFile(
            f,
            [this](int n) {
                marca(n);
                // Before the archive is taken alone: in WAL mode even an idle connection keeps
                // it.
                if (n == 1)
                    core::chiudiDatabase(m_archivio);
            },
            m_archivio.segno());
        if (!masterdata::apriArchivio(m_archivio))
            return false;
        cursor.restore();
        marca(5);
        return true;
    } catch (const ErroreSalvataggio &error) {
        cursor.restore();
        const int numero = error.number();
        // The archive refused to this workstation, or held by another.
        if (numero == core::errors::PermissionDenied || numero == core::errors::ReadOnlyDatabase ||
            numero == core::errors::CouldNotSaveLocked || numero == core::errors::TableLocked) {
            platform::msgBox(
                QStringLiteral("Il Database in uso: ") + core::percorsoArchivi() +
                    QStringLiteral("  risulta essere aperto.\r\n"
                                   "Se ci sono altri utenti probabilmente stanno lavorando in "
                                   "questo momento.\r\n"
                                   "Se non sono previsti altri utenti o se si è sicuri che non "
                                   "stiano lavorando e continua questa segnalazione allora "
                                   "contattare assistenza tecnica.\r\n\r\n"
                                   "Impossibile salvare!\r\n") +
                    error.description(),
                platform::vbCritical);
            core::chiudiDatabase(m_archivio);
            platform::endProgram(1);
            return false;
        }
        platform::msgBox(QStringLiteral("Errore: ") + error.description() +
                             QStringLiteral("\r\ngenerato da: ") + error.passo +
                             QStringLiteral("  (n. ") + QString::number(numero) +
                             QStringLiteral(")"),
                         platform::vbCritical, QStringLiteral("Savedb"));
        core::fineProgramma(m_archivio);
        return false;
    }
}

} // namespace services
