#include "declaration/supply/elaborazionefornitura.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/inputboxesteso.h"
#include "core/riparazione.h"
#include "core/statements_sql.h"
#include "core/values.h"
#include "declaration/sx/calcolosx.h"
#include "declaration/storage/periodiarchivio.h"
#include "declaration/supply/elencoditte.h"
#include "declaration/supply/fornitura.h"
#include "declaration/supply/letturefornitura.h"
#include "declaration/storage/lookups.h"
#include "declaration/storage/moduli.h"
#include "declaration/storage/statodichiarazione.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <array>
#include <optional>

namespace declaration::supply {
namespace {

constexpr int Avviso = platform::vbExclamation;
constexpr int Errore = platform::vbCritical;

// What the user reads when a builder stops the file; empty where the error says it all.
QString messaggioPasso(PassoFornitura passo)
{
    switch (passo) {
    case PassoFornitura::RecordA:
        return QStringLiteral("File telematico non esportato correttamente (Rec A)! Non è "
                              "possibile continuare.");
    case PassoFornitura::RecordB:
        return QStringLiteral("File telematico non esportato correttamente (Rec B)! Non è "
                              "possibile continuare.");
    case PassoFornitura::DCompensazione:
        return QStringLiteral("Errore nella creazione rigo D Compensazione. Impossibile "
                              "continuare.");
    case PassoFornitura::DErario:
        return QStringLiteral("Errore nella creazione rigo D Erario. Impossibile continuare.");
    case PassoFornitura::DRegioni:
        return QStringLiteral("Errore nella creazione rigo D Regione. Impossibile continuare.");
    case PassoFornitura::DComuni:
        return QStringLiteral("Errore nella creazione rigo D Comune. Impossibile continuare.");
    case PassoFornitura::IPignoramento:
        return QStringLiteral("Errore nella creazione rigo I Pignoramento. Impossibile "
                              "continuare.");
    case PassoFornitura::RecordZ:
    case PassoFornitura::File:
        break;
    }
    return QString();
}

QString codiceTipoFornitore(int indice)
{
    static const std::array<const char *, 3> codici{"01", "06", "10"};
    return QLatin1String(indice >= 0 && indice < 3 ? codici[indice] : codici[2]);
}

int impegnoTelematico(int compilatore)
{
    return compilatore == 0 ? 1 : (compilatore == 1 ? 2 : 0);
}

// Raised inside the supply's transaction: the builder's own error and the step it stopped at.
struct FornituraFallita
{
    PassoFornitura passo;
    core::errors::AppError errore;
};

// What the user reads of a declaration left out of the supply: the firm, then the box, the
// value and the rule.
QString dichiarazioneNonElaborata(const core::Archivio &archivio,
                                  const StatoFornitura::Rifiuto &rifiuto)
{
    return QStringLiteral("La ditta %1 non è stata inserita nella fornitura:\n%2")
        .arg(declaration::denominazione770(archivio, rifiuto.key770, false), rifiuto.motivo);
}

} // namespace

QString fornituraNonCompletata()
{
    return QStringLiteral("Elaborazione non completata: la fornitura non è stata registrata e il "
                          "file telematico non è stato scritto.");
}

EsitoElaborazione ElaborazioneFornitura::cmelabo(const SceltaFornitura &scelta)
{
    m_keyTestata = 0;
    const auto inserisci = [this](const platform::InputBoxOptions &opzioni) {
        return domande.chiediTesto(opzioni);
    };
    const auto avvisa = [this](const QString &testo, int stile) { domande.avvisa(testo, stile); };
    if (!core::chiediPassword(inserisci, avvisa))
        return EsitoElaborazione::Rifiutata;
    if (avviata)
        avviata();
    if (!controllaDitte(scelta))
        return EsitoElaborazione::Rifiutata;
    if (scelta.ditte.isEmpty()) {
        domande.avvisa(QStringLiteral("Selezionare almeno una ditta."), Avviso);
        return EsitoElaborazione::Rifiutata;
    }
    if (scelta.tipoFornitore == 0 && scelta.ditte.size() >= 2) {
        domande.avvisa(QStringLiteral("La selezione 'Soggetti che inviano le proprie "
                                      "dichiarazioni' è per una ditta alla volta!"),
                       Errore);
        domande.avvisa(QStringLiteral("Impossibile continuare!"), platform::vbInformation);
        return EsitoElaborazione::Rifiutata;
    }
    try {
        core::ripristinaDatabase(m_archivio);
    } catch (const std::exception &errore) {
        // Nothing of the supply is written; what the repair did stands, as after any pass.
        domande.avvisa(core::testoRiparazioneFallita(errore), Errore);
        return EsitoElaborazione::Incompleta;
    }
    return elabora(scelta);
}

namespace {

// Why "Elabora" refuses the declaration `key770`, sent as `numInvio` (the list's; the
// declaration's own when not given); empty when it may be processed.
QString motivoNonElaborabile(const core::Archivio &archivio, const core::db::Statements &letture,
                             qint32 key770, std::optional<int> numInvio = std::nullopt)
{
    static const QString sql = QStringLiteral("SELECT [impegnotrasm], [DichiarCorrett], "
                                              "[DichiarIntegr], [NumInvio] FROM [%1] "
                                              "WHERE [Key770] = ?")
                                   .arg(core::columns::Testa);
    core::db::Reader riga = letture.bind(sql, {key770});
    // A declaration that is not there is the writer's to say missing.
    if (!riga.next())
        return {};
    const int impegno = declaration::checks::impegnoTrasmDi(riga.value(0));
    std::array<int, 2> segni{0, 0};
    const bool segnata =
        impegno != 0 && impegno <= 2 &&
        declaration::checks::correttivaIntegrativaDi(riga.value(1), riga.value(2), segni);
    const int invio = numInvio ? *numInvio : declaration::numeroInvioDi(riga.value(3));
    const auto rifiuto = [&](const QString &prima, const QString &dopo) {
        return prima + declaration::denominazione770(archivio, key770, false) + dopo;
    };
    if (impegno == 0 || impegno > 2)
        return rifiuto(QStringLiteral("Le ditta "),
                       QStringLiteral(" selezionata ha impegno a trasmettere non valido. "
                                      "Elaborazione impossibile!"));
    if (invio > 0 && !segnata)
        return rifiuto(QStringLiteral("Per la ditta "),
                       QStringLiteral(" bisogna indicare nel frontespizio il tipo di "
                                      "trasmissione (INTEGRATIVA O CORRETTIVA). "
                                      "Elaborazione impossibile!"));
    if (invio == 0 && segnata)
        return rifiuto(QStringLiteral("Per la ditta "),
                       QStringLiteral(" è indicato erroneamente nel frontespizio il tipo di "
                                      "trasmissione (INTEGRATIVA O CORRETTIVA). "
                                      "Elaborazione impossibile!"));
    return {};
}

} // namespace

QList<StatoFornitura::Rifiuto> nonElaborabili(const core::Archivio &archivio,
                                              const QList<qint32> &keys, QList<qint32> &elaborabili)
{
    QList<StatoFornitura::Rifiuto> rifiutate;
    const core::db::ReadTransaction lettura(core::connection(archivio));
    const core::db::Statements letture(archivio);
    for (const qint32 key : keys) {
        if (QString motivo = motivoNonElaborabile(archivio, letture, key); motivo.isEmpty())
            elaborabili << key;
        else
            rifiutate << StatoFornitura::Rifiuto{key, std::move(motivo)};
    }
    return rifiutate;
}

bool ElaborazioneFornitura::controllaDitte(const SceltaFornitura &scelta)
{
    // The checks stop at the first declaration that fails, before anything is written. Their
    // reads share one file lock, let go before the refusal waits on the user.
    QString rifiuto;
    {
        const core::db::ReadTransaction lettura(core::connection(m_archivio));
        // One statement prepared once for every firm, through SQLite's own interface.
        const core::db::Statements letture(m_archivio);
        for (const SceltaFornitura::Ditta &ditta : scelta.ditte) {
            rifiuto = motivoNonElaborabile(m_archivio, letture, ditta.key770, ditta.numInvio);
            if (!rifiuto.isEmpty())
                break;
        }
    }
    if (rifiuto.isEmpty())
        return true;
    domande.avvisa(rifiuto, Avviso);
    return false;
}

EsitoElaborazione ElaborazioneFornitura::elabora(const SceltaFornitura &scelta)
{
    m_keyTestata = 0;
    if (scelta.descrizione.isEmpty()) {
        domande.avvisa(QStringLiteral("Descrizione dell'invio deve essere presente!"), Avviso);
        return EsitoElaborazione::Rifiutata;
    }
    const QString nome = nomeFileFornitura(scelta.descrizione);
    if (nome.isEmpty()) {
        domande.avvisa(descrizioneNonValida(), Avviso);
        return EsitoElaborazione::Rifiutata;
    }
    if (scelta.ditte.isEmpty()) {
        domande.avvisa(QStringLiteral("Devi selezionare almeno una ditta!"), Avviso);
        return EsitoElaborazione::Rifiutata;
    }
    try {
        // Two supplies must not share a file: cancelling one would delete the other's.
        if (const auto altra = fornituraDelFile(m_archivio, nome)) {
            domande.avvisa(fileDiAltraFornitura(nome, *altra), Avviso);
            return EsitoElaborazione::Rifiutata;
        }
    } catch (const std::exception &errore) {
        domande.avvisa(core::errors::testoErrore(errore), Errore);
        return EsitoElaborazione::Rifiutata;
    }

    // Every question of the chain is asked before its transaction opens, so that no other
    // workstation waits on a box that is open here: first the SX questions of the declarations,
    // in list order, then whether an existing file is to be replaced.
    QList<qint32> keys;
    for (const SceltaFornitura::Ditta &ditta : scelta.ditte)
        keys << ditta.key770;
    declaration::sx::RisposteSX risposte;
    declaration::sx::LetturaSX lettaSX;
    std::optional<core::errors::AppError> fallitaSX;
    try {
        declaration::sx::chiediSX(m_archivio, keys, domande, risposte, lettaSX);
    } catch (const std::exception &errore) {
        fallitaSX = core::errors::AppError(core::errors::numberOf(errore),
                                           core::errors::descriptionOf(errore));
    }
    const QString path = QDir(scelta.cartella.trimmed()).filePath(nome);
    // The file is replaced only once the new one is whole; a run that fails keeps it.
    const bool annullata =
        !fallitaSX && QFile::exists(path) &&
        domande.poni({QStringLiteral("Attenzione! Il file telematico esiste già in "
                                     "archivio!!\nLo vuoi cancellare e ricreare?"),
                      platform::vbYesNo + platform::vbQuestion, true, false, QString()})
                .risposta != platform::vbYes;

    // The whole chain writes in one transaction, so that the disk waits once for it and not once
    // for each declaration's SX. The repairs of the declarations stand on their own: they are
    // kept also when the supply does not complete, whose own rows are undone. What the chain has
    // to tell is told once the transaction has ended.
    QStringList avvisi;
    const auto mostraAvvisi = [&] {
        for (const QString &avviso : std::as_const(avvisi))
            domande.avvisa(avviso, Avviso);
    };
    std::optional<core::db::Transaction> catena;
    const auto conservaRiparazioni = [this, &catena, &mostraAvvisi] {
        try {
            if (catena) {
                catena->commit();
                m_archivio.annuncia(core::columns::declarationTables());
            }
        } catch (const std::exception &error) {
            core::errors::registraFallimento(core::errors::lcDati(),
                                             QStringLiteral("supply: keeping the repairs"), error);
            // Not kept: the archive stays as it was before the chain, which is whole too.
        }
        catena.reset();
        mostraAvvisi();
    };
    try {
        catena.emplace(core::connection(m_archivio));
        declaration::sx::scriviSX(m_archivio, risposte, lettaSX);
        if (fallitaSX)
            throw *fallitaSX;
        declaration::checks::correggiPeriodiSTErario(m_archivio);
        declaration::checks::correggiPeriodiSTRegioni(m_archivio);
        declaration::checks::correggiPeriodiSV(m_archivio);
        for (int quadro = 0; quadro <= 4; ++quadro)
            declaration::checks::eliminaModuliVuoti(m_archivio, quadro, &avvisi);
    } catch (const std::exception &errore) {
        conservaRiparazioni();
        domande.avvisa(core::errors::testoErrore(errore), Errore);
        domande.avvisa(fornituraNonCompletata(), Avviso);
        return EsitoElaborazione::Incompleta;
    }
    if (annullata) {
        conservaRiparazioni();
        domande.avvisa(QStringLiteral("Elaborazione annullata"));
        domande.avvisa(fornituraNonCompletata(), Avviso);
        return EsitoElaborazione::Incompleta;
    }
    StatoFornitura stato;
    qint32 chiave = 0;
    std::optional<FileFornitura> file;
    try {
        stato = scriviFornitura(scelta, path, file, chiave);
    } catch (const FornituraFallita &fallita) {
        conservaRiparazioni();
        domande.avvisa(core::errors::testoErrore(fallita.errore), Errore);
        if (const QString testo = messaggioPasso(fallita.passo); !testo.isEmpty())
            domande.avvisa(testo, Errore);
        domande.avvisa(fornituraNonCompletata(), Avviso);
        return EsitoElaborazione::Incompleta;
    }
    try {
        catena->commit();
        catena.reset();
        m_archivio.annuncia(
            core::columns::declarationTables() +
            QStringList{core::columns::TelematicoTestata, core::columns::TelematicoDettaglio});
    } catch (const std::exception &errore) {
        catena.reset();
        file.reset(); // a file whose supply was not recorded belongs to no supply
        mostraAvvisi();
        domande.avvisa(core::errors::testoErrore(errore), Errore);
        domande.avvisa(fornituraNonCompletata(), Avviso);
        return EsitoElaborazione::Incompleta;
    }
    try {
        file->conferma(); // under its name only now that its supply is committed
    } catch (const std::exception &errore) {
        mostraAvvisi();
        domande.avvisa(core::errors::testoErrore(errore), Errore);
        return EsitoElaborazione::Incompleta;
    }
    m_keyTestata = chiave;
    mostraAvvisi();
    for (const StatoFornitura::Rifiuto &rifiuto : std::as_const(stato.rifiutate))
        domande.avvisa(dichiarazioneNonElaborata(m_archivio, rifiuto), Avviso);
    for (const QString &avviso : stato.avvisi)
        domande.avvisa(avviso, Avviso);
    domande.avvisa(QStringLiteral("Elaborazione Terminata!"), Avviso);
    return EsitoElaborazione::Terminata;
}

StatoFornitura ElaborazioneFornitura::scriviFornitura(const SceltaFornitura &scelta,
                                                      const QString &path,
                                                      std::optional<FileFornitura> &file,
                                                      qint32 &chiave)
{
    SeguitoFornitura seguito;
    const qsizetype totale = scelta.ditte.size();
    seguito.dichiarazioneScritta = [this, totale](qsizetype fatte) {
        if (avanzamento)
            avanzamento(fatte, totale);
    };
    try {
        const core::db::Connection &cn = core::connection(m_archivio);
        // The supply's rows and its file stand or fall together: undone unless the file is whole.
        core::db::Savepoint fornitura(cn, QStringLiteral("registra_fornitura"));
        chiave = core::db::scalar(cn, "SELECT MAX([keyTestata]) FROM [" +
                                          core::columns::TelematicoTestata + "]")
                     .toInt() +
                 1;
        const bool sostituisce = scelta.filtro == Inviate;
        core::db::exec(cn,
                       "INSERT INTO [" + core::columns::TelematicoTestata +
                           "] ([keyTestata], [Descrizione], [dataelaborazione], [isv], [Idesosti], "
                           "[Prososti], [ImpeTelem]) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {chiave, scelta.descrizione,
                        core::values::storedDateTime(scelta.dataImpegno.startOfDay()),
                        sostituisce && scelta.tipoDichiarazione == 1 ? QStringLiteral("A")
                                                                     : QStringLiteral("I"),
                        sostituisce ? QVariant(scelta.identif) : QVariant(),
                        sostituisce ? QVariant(scelta.progre) : QVariant(),
                        impegnoTelematico(scelta.compilatore)});
        QList<qint32> keys;
        for (const SceltaFornitura::Ditta &ditta : scelta.ditte)
            keys << ditta.key770;
        Mittente mittente;
        mittente.tipoFornitore = codiceTipoFornitore(scelta.tipoFornitore);
        mittente.cfIntermediario = scelta.cfIntermediario;
        mittente.dataImpegno = scelta.dataImpegno;
        StatoFornitura stato = scriviFileTelematico(m_archivio, file.emplace(path), keys, mittente,
                                                    codFiscSoftware(), &seguito);
        {
            // The supply holds the declarations filed, in list order: one left out stays free.
            // One statement, bound and run again for every firm, through SQLite's own interface.
            const core::db::Statements dettaglio(m_archivio);
            const QString sql = "INSERT INTO [" + core::columns::TelematicoDettaglio +
                                "] ([keyTestata], [DA000000], [Key770]) VALUES (?, ?, ?)";
            const QSet<qint32> scritte(stato.scritte.cbegin(), stato.scritte.cend());
            std::optional<core::db::Reader> inserisci;
            for (const SceltaFornitura::Ditta &ditta : scelta.ditte) {
                if (!scritte.contains(ditta.key770))
                    continue;
                // A firm without a fiscal code is listed with an empty one, not with Null.
                const QVariantList valori{
                    chiave, ditta.codFisc.isNull() ? QStringLiteral("") : ditta.codFisc,
                    ditta.key770};
                if (inserisci)
                    inserisci->bind(valori);
                else
                    inserisci.emplace(dettaglio.bind(sql, valori));
                inserisci->runToEnd();
            }
        }
        fornitura.release();
        return stato;
    } catch (const core::errors::AppError &errore) {
        chiave = 0;
        throw FornituraFallita{seguito.passo, errore};
    } catch (const std::exception &errore) {
        chiave = 0;
        throw FornituraFallita{seguito.passo,
                               core::errors::AppError(core::errors::numberOf(errore),
                                                      core::errors::descriptionOf(errore))};
    }
}

} // namespace declaration::supply
