#pragma once

// What an import run did, as it is told: the counts of the outcome, the records not stored by
// reason, the firms not imported, the firms that the file holds more than once, the warnings
// given while reading, and the one message that tells them all once the run is over.

#include "declaration/import/importazione.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace declaration::supply {

class RiepilogoImportazione
{
public:
    explicit RiepilogoImportazione(Avvisi avvisi)
        : m_avvisi(std::move(avvisi))
    {
    }

    // Record `record` is not stored, for `motivo`.
    void scarta(const QString &motivo, qint32 record);
    // A firm is not imported: it is named (when it has a name) once, and counted each time.
    void dittaRifiutata(const QString &nome);
    void dittaImportata() { ++m_esito.ditteImportate; }
    // The record B `record` begins a copy of the declaration `chi` (a fiscal code and a kind;
    // none when empty): what is done with it is told with the other copies of the same.
    void copia(const QString &chi, qint32 record);
    // What was done with the current copy.
    void esitoCopia(const QString &esito);
    // A warning given while reading: told with the summary.
    void avviso(const QString &testo, int stile, bool beep = false);

    // Why the file is refused whole, found while reading.
    void rifiutaFile(const QString &motivo) { m_rifiutoFile = motivo; }
    const QString &rifiutoFile() const { return m_rifiutoFile; }

    // Judges the run, refused for `motivoRifiuto` when not empty, and makes its message.
    void concludi(const QString &motivoRifiuto);
    // Shows the message made by concludi(), once.
    void mostra();

    EsitoImportazione &esito() { return m_esito; }
    const EsitoImportazione &esito() const { return m_esito; }

private:
    // Lines skipped for one reason: how many, and the numbers of the first few.
    struct Scarto
    {
        QString motivo;
        qint32 quanti = 0;
        QList<qint32> numeri;
    };
    // A record B of a declaration: its number and what was done with it.
    struct Copia
    {
        qint32 record = 0;
        QString esito;
    };

    QString testo(bool fileRifiutato) const;

    Avvisi m_avvisi;
    EsitoImportazione m_esito;
    QString m_rifiutoFile;
    std::optional<AvvisoImportazione> m_riepilogo; // concludi()'s message, not yet shown
    std::vector<AvvisoImportazione> m_raccolti;    // the warnings given while reading
    // What was skipped, by reason in the order first met; the firms not imported.
    std::vector<Scarto> m_scarti;
    QStringList m_ditteNonImportate;
    // Each record B by fiscal code and kind, in the order first met.
    QHash<QString, QList<Copia>> m_copie;
    QStringList m_codiciInOrdine;
    std::optional<std::pair<QString, qsizetype>> m_copiaInCorso;
};

} // namespace declaration::supply
