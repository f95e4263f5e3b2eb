#pragma once

// What an import run knows of the archive's declarations and how it writes into it: the
// declarations by fiscal code, the codes in a supply and the next key, read once inside the
// run's transaction and kept up to date with its own writes; the savepoint of the firm being
// written; the run's statements.

#include "core/sql.h"
#include "core/statements_sql.h"
#include "declaration/import/tabelleimportazione_p.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace core {
class Archivio;
}

namespace declaration::supply {

class ArchivioImportazione
{
public:
    // The corrective and supplementary marks of a record B, each 0 or 1.
    using Marche = std::pair<int, int>;
    // The archive's declarations of one sending number, of a firm and kind.
    struct Invio
    {
        qint32 numInvio = 0;
        QList<qint32> chiavi;
    };
    // A declaration of the archive as the import matches it: key, sending number and kind.
    struct Dichiarazione
    {
        qint32 key = 0;
        qint32 numInvio = 0;
        Marche marche;
    };

    // Writes into `archivio`, which must outlive it.
    explicit ArchivioImportazione(core::Archivio &archivio);
    ~ArchivioImportazione();
    ArchivioImportazione(const ArchivioImportazione &) = delete;
    ArchivioImportazione &operator=(const ArchivioImportazione &) = delete;

    // Between two firms with no transaction open another workstation may have written: what the
    // run read of the archive is read again.
    void rileggiSeLibero();
    // Whether a supply holds the fiscal code `cf` (in capitals).
    bool inFornitura(const QString &cf);

    // Opens the savepoint of the firm of `cf`, and keeps its declarations as they stand for an
    // undo.
    void apriDitta(const QString &cf);
    bool dittaAperta() const { return m_ditta != nullptr; }
    // Keeps what the firm wrote.
    void confermaDitta();
    // Undoes the open firm of `cf`, and forgets what the run knew of the archive it touched.
    void annullaDitta(const QString &cf);

    // The archive's declarations of `cf` of kind `specie` (the code and the marks) by sending
    // number, as they stood before this import touched the firm.
    const std::vector<Invio> &inviiInArchivio(const QString &specie, const QString &cf,
                                              Marche marche);
    // The sending number of a declaration of `cf` that the archive lacks.
    qint32 nuovoInvio(const QString &cf, Marche marche);
    // Deletes the declaration `chiave` of `cf`, which the firm replaces.
    void sostituisci(const QString &cf, qint32 chiave);
    // The key of the next declaration: the highest key plus 1.
    qint32 prossimaChiave();
    // The firm's declaration `nuova` of `cf` has been written.
    void aggiunta(const QString &cf, const Dichiarazione &nuova);

    // Inserts a row of `valori` into the table of `colonne`, its empty cells filled with what
    // the Null repair puts there when `comeRipristino`, else left Null.
    void scrivi(const Colonne &colonne, const RigaValori &valori, bool comeRipristino);

private:
    // The archive's declarations of `cf`, as the run has left them so far.
    std::vector<Dichiarazione> &dichiarazioniDelCodice(const QString &cf);
    const core::db::Statements &letture();

    core::Archivio &m_archivio;
    // The firm being written: its savepoint is open while it is set.
    std::unique_ptr<core::db::Savepoint> m_ditta;
    QHash<QString, std::vector<Invio>> m_inviiInArchivio;
    // The declarations by fiscal code in capitals (as SQL's upper() gives it), the codes in a
    // supply and the next key.
    std::optional<QHash<QString, std::vector<Dichiarazione>>> m_dichiarazioni;
    std::optional<QSet<QString>> m_codiciInFornitura;
    std::optional<qint32> m_prossimaChiave;
    // The firm's declarations as they stood when its savepoint opened, for an undo.
    std::vector<Dichiarazione> m_dichiarazioniPrima;
    // The statements of the run, prepared once.
    std::unique_ptr<core::db::Statements> m_letture;
    // The INSERT of each table, by its text, held for the whole run.
    std::map<QString, core::db::Reader> m_inserimenti;
};

} // namespace declaration::supply
