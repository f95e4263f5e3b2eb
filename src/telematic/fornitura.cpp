#include "telematic/fornitura.h"

#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/globals.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>

namespace telematic {
namespace {

QString codiceSoftware(const QString &valore, const QString &origine)
{
    // Longer codes are refused; shorter ones are padded with trailing blanks up to
    // LunghezzaValore, so the field always has that fixed width.
    if (valore.size() > LunghezzaValore)
        throw ErroreTelematico(errors::Overflow,
                               QStringLiteral("%1: il codice fiscale del produttore del software "
                                              "\"%2\" supera i 16 caratteri.")
                                   .arg(origine, valore));
    return valore.leftJustified(LunghezzaValore, ' ');
}

void scrivi(QSaveFile &file, const QByteArray &bytes)
{
    // A short write counts as a failure and reports the file's own error number.
    if (file.write(bytes) != bytes.size())
        throw errors::AppError(errors::numberOf(file.error()),
                               QStringLiteral("Impossibile scrivere il file telematico %1: %2")
                                   .arg(file.fileName(), file.errorString()));
}

} // namespace

QString codFiscSoftware()
{
    // Reads the key telematico/CodFiscSoftware from the settings file and trims it; any error
    // message names that file as the origin.
    const QSettings impostazioni(shell::fileImpostazioni(), QSettings::IniFormat);
    return codiceSoftware(
        impostazioni.value(QStringLiteral("telematico/CodFiscSoftware")).toString().trimmed(),
        shell::fileImpostazioni());
}

QByteArray recordDichiarazione(qint32 key770, const Mittente &mittente, StatoFornitura &stato)
{
    QByteArray bytes = recordB(key770, mittente, stato);
    ++stato.numRecordB;
    stato.progrModulo = 0;
    bytes += recordDCompensazione(key770, stato);
    bytes += recordDErario(key770, stato);
    bytes += recordDRegioni(key770, stato);
    bytes += recordDComuni(key770, stato);
    bytes += recordIPignoramento(key770, stato);
    return bytes;
}

StatoFornitura scriviFileTelematico(const QString &path, const QList<qint32> &keys,
                                    const Mittente &mittente, const QString &idSoftware)
{
    if (keys.isEmpty())
        throw ErroreTelematico(errors::Unspecified,
                               QStringLiteral("Selezionare almeno una ditta."));
    Mittente chi = mittente;
    // Without an intermediary the firm sends its own declaration, so only one firm may go, and its
    // key becomes the sender's.
    if (!chi.conIntermediario()) {
        if (keys.size() > 1)
            throw ErroreTelematico(errors::Unspecified,
                                   QStringLiteral("La selezione 'Soggetti che inviano le proprie "
                                                  "dichiarazioni' è per una ditta alla volta!"));
        chi.key770 = keys.first();
    }
    // Checked before anything is opened, so a bad IdSoftware stops the run with no file written
    // and no savepoint made.
    const QString software = codiceSoftware(idSoftware, QStringLiteral("IdSoftware"));
    // The front pages that the run brings up to date change together with the file; the savepoint
    // is made before the state, so that it is undone after the run's statements have ended.
    db::Savepoint savepoint(shell::cnArchivio(), QStringLiteral("fornitura"));
    StatoFornitura stato;
    stato.idSoftware = software;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw errors::AppError(errors::numberOf(file.error()),
                               QStringLiteral("Impossibile creare il file telematico %1: %2")
                                   .arg(path, file.errorString()));
    scrivi(file, FormatVP(chi));
    for (qint32 key : keys)
        scrivi(file, recordDichiarazione(key, chi, stato));
    scrivi(file, Rec770_Z(stato));
    // The target path is untouched until commit; an exception before this point leaves no partial
    // file in its place.
    if (!file.commit())
        throw errors::AppError(errors::numberOf(file.error()),
                               QStringLiteral("Impossibile scrivere il file telematico %1: %2")
                                   .arg(path, file.errorString()));
    stato.letture.reset(); // no statement of the run stays open past it
    try {
        savepoint.release();
    } catch (...) {
        QFile::remove(path); // a file whose front pages were not kept is no supply
        throw;
    }
    // Returned so that the caller can read the run's counts.
    return stato;
}

} // namespace telematic
