#include "declaration/supply/fornitura.h"

#include "core/archivio_sql.h"
#include "core/citazione.h"
#include "core/archivio.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/globals.h"
#include "declaration/supply/letturefornitura.h"
#include "platform/savefile.h"

#include <QSaveFile>

#include <cerrno>

namespace declaration::supply {
namespace {

QString codiceSoftware(const QString &valore, const QString &origine)
{
    if (valore.size() > LunghezzaValore)
        throw ErroreTelematico(core::errors::Overflow,
                               QStringLiteral("%1: il codice fiscale del produttore del software "
                                              "\"%2\" supera i 16 caratteri.")
                                   .arg(origine, core::errors::citazione(valore)));
    return valore.leftJustified(LunghezzaValore, ' ');
}

// What a failed write of the file says; a full disk in the words it has everywhere else.
core::errors::AppError erroreScrittura(const QSaveFile &file)
{
    const int sistema = errno; // what the failed write left, before anything else sets it
    const QString cosa =
        QStringLiteral("Impossibile scrivere il file telematico ") + file.fileName();
    if (core::errors::discoPieno(sistema))
        return core::errors::erroreDiSistema(sistema, cosa);
    // The system's reason in the program's words: Qt gives it only in English.
    return core::errors::fileError(file, cosa);
}

} // namespace

FileFornitura::FileFornitura(const QString &path)
    : m_file(std::make_unique<QSaveFile>(path))
{
    if (!m_file->open(QIODevice::WriteOnly) ||
        !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw core::errors::fileError(
            *m_file, QStringLiteral("Impossibile creare il file telematico ") + path);
}

FileFornitura::~FileFornitura() = default;

void FileFornitura::scrivi(const QByteArray &bytes)
{
    m_attesa += bytes;
    raccolti();
}

void FileFornitura::raccolti()
{
    // Gathered into large writes: a write per declaration costs the system a call each.
    if (m_attesa.size() >= DimensioneScrittura)
        svuota();
}

void FileFornitura::svuota()
{
    const qsizetype scritti = m_file->write(m_attesa);
    const bool intera = scritti == m_attesa.size();
    m_attesa.resize(0); // keeps its room for the next
    if (!intera)
        throw erroreScrittura(*m_file);
}

void FileFornitura::conferma()
{
    svuota();
    if (!platform::commitWhole(*m_file))
        throw erroreScrittura(*m_file);
}

void rifiutaSe(const QStringList &motivi)
{
    if (!motivi.isEmpty())
        throw DichiarazioneRifiutata(core::errors::TypeMismatch, motivi.join(QLatin1Char('\n')));
}

QString codFiscSoftware()
{
    return codFiscSoftware(core::fileImpostazioni());
}

QString codFiscSoftware(const QString &fileImpostazioni)
{
    return codiceSoftware(
        core::impostazioni(fileImpostazioni, {QStringLiteral("telematico/CodFiscSoftware")})
            .constFirst()
            .trimmed(),
        fileImpostazioni);
}

QByteArray recordDichiarazione(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                               StatoFornitura &stato, PassoFornitura *passo)
{
    QByteArray bytes;
    recordDichiarazione(archivio, key770, mittente, stato, bytes, passo);
    return bytes;
}

void recordDichiarazione(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                         StatoFornitura &stato, QByteArray &out, PassoFornitura *passo)
{
    PassoFornitura ignorato;
    PassoFornitura &in = passo ? *passo : ignorato;
    in = PassoFornitura::RecordB;
    // A declaration left out says every box of it that is refused, its front page's and its
    // modules': a clerk mends them all in one round.
    QStringList motivi;
    raccogliRifiuti(motivi, [&] { out += recordB(archivio, key770, mittente, stato); });
    ++stato.numRecordB;
    stato.progrModulo = 0;
    raccogliRifiuti(motivi, [&] { recordModuliDichiarazione(archivio, key770, stato, out, in); });
    rifiutaSe(motivi);
}

StatoFornitura scriviFileTelematico(core::Archivio &archivio, const QString &path,
                                    const QList<qint32> &keys, const Mittente &mittente,
                                    const QString &idSoftware, SeguitoFornitura *seguito)
{
    FileFornitura file(path);
    StatoFornitura stato =
        scriviFileTelematico(archivio, file, keys, mittente, idSoftware, seguito);
    file.conferma();
    return stato;
}

StatoFornitura scriviFileTelematico(core::Archivio &archivio, FileFornitura &file,
                                    const QList<qint32> &keys, const Mittente &mittente,
                                    const QString &idSoftware, SeguitoFornitura *seguito)
{
    SeguitoFornitura ignorato;
    SeguitoFornitura &segui = seguito ? *seguito : ignorato;
    segui.passo = PassoFornitura::File;
    if (keys.isEmpty())
        throw ErroreTelematico(core::errors::Unspecified,
                               QStringLiteral("Selezionare almeno una ditta."));
    Mittente chi = mittente;
    if (!chi.conIntermediario()) {
        if (keys.size() > 1)
            throw ErroreTelematico(core::errors::Unspecified,
                                   QStringLiteral("La selezione 'Soggetti che inviano le proprie "
                                                  "dichiarazioni' è per una ditta alla volta!"));
        chi.key770 = keys.first();
    }
    const QString software = codiceSoftware(idSoftware, QStringLiteral("IdSoftware"));
    // The settings' code is the run's, not a declaration's: a wrong one stops the run.
    controllaCodiceFiscale(software, QStringLiteral("Fornitura"), QStringLiteral("CodFiscSoftware"),
                           true);
    // The front pages that the run brings up to date change together with the file; the savepoint
    // is made before the state, so that it is undone after the run's statements have ended.
    core::db::Savepoint savepoint(core::connection(archivio), QStringLiteral("fornitura"));
    StatoFornitura stato;
    stato.idSoftware = software;
    segui.passo = PassoFornitura::RecordA;
    const QByteArray a = FormatVP(archivio, chi);
    segui.passo = PassoFornitura::File;
    file.scrivi(a);
    qsizetype scritte = 0;
    stato.chiavi = keys;
    for (qint32 key : keys) {
        ++stato.posizione;
        // A declaration left out takes back what its records had counted; the run's reads,
        // which its first declaration may have begun, go on.
        StatoFornitura prima = stato;
        // Built straight into the file's gathered bytes; a declaration left out takes them back.
        QByteArray &attesa = file.inAttesa();
        const qsizetype finora = attesa.size();
        try {
            recordDichiarazione(archivio, key, chi, stato, attesa, &segui.passo);
        } catch (const DichiarazioneRifiutata &rifiuto) {
            attesa.truncate(finora);
            segui.passo = PassoFornitura::File;
            prima.letture = std::move(stato.letture);
            prima.corsa = std::move(stato.corsa);
            stato = std::move(prima);
            if (stato.corsa)
                stato.corsa->rifiutate.insert(stato.posizione);
            stato.rifiutate << StatoFornitura::Rifiuto{key, rifiuto.description()};
            continue;
        }
        segui.passo = PassoFornitura::File;
        file.raccolti();
        stato.scritte << key;
        if (segui.dichiarazioneScritta)
            segui.dichiarazioneScritta(++scritte);
    }
    if (stato.scritte.isEmpty()) {
        QStringList motivi;
        for (const StatoFornitura::Rifiuto &rifiuto : std::as_const(stato.rifiutate))
            motivi << rifiuto.motivo;
        throw ErroreTelematico(core::errors::TypeMismatch,
                               motivi.join(QLatin1Char('\n')) +
                                   QStringLiteral("\nNessuna dichiarazione da inserire nel file "
                                                  "telematico."));
    }
    segui.passo = PassoFornitura::RecordZ;
    const QByteArray z = Rec770_Z(stato);
    segui.passo = PassoFornitura::File;
    file.scrivi(z);
    file.svuota();
    stato.corsa.reset();
    stato.letture.reset(); // no statement of the run stays open past it
    savepoint.release();
    archivio.annunciaSeConfermato({core::columns::Testa});
    return stato;
}

} // namespace declaration::supply
