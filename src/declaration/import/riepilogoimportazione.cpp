/*
 * Collects what one import run did and turns it into a single message. While the file is read,
 * callers report each discarded record through scarta, each refused firm through dittaRifiutata,
 * each record B through copia followed by esitoCopia, and each warning through avviso. Once
 * reading is over, concludi builds the message from everything collected, and mostra then passes
 * it to the Avvisi callback. The order of calls matters: esitoCopia applies only to the copy
 * opened by the last copia, and mostra has something to show only after concludi.
 */
#include "declaration/import/riepilogoimportazione_p.h"

#include <algorithm>

namespace declaration::supply {

namespace {

// Caps each list in the message: record numbers per reason, repeated firms, names of refused
// firms, and warnings.
constexpr int NumeriMostrati = 10;

} // namespace

void RiepilogoImportazione::scarta(const QString &motivo, qint32 record)
{
    ++m_esito.recordScartati;
    // Reasons are matched by exact text; a new reason is appended, so testo() lists reasons in the
    // order first met.
    auto s = std::find_if(m_scarti.begin(), m_scarti.end(),
                          [&](const Scarto &x) { return x.motivo == motivo; });
    if (s == m_scarti.end())
        s = m_scarti.insert(m_scarti.end(), Scarto{motivo, 0, {}});
    ++s->quanti;
    // The count keeps growing past ten while the numbers stop there; for 12 discards, testo()
    // shows the first 10 numbers followed by " ...".
    if (s->numeri.size() < NumeriMostrati)
        s->numeri << record;
}

void RiepilogoImportazione::dittaRifiutata(const QString &nome)
{
    ++m_esito.ditteRifiutate;
    // An empty name is counted but not listed, and a repeated name is listed once.
    if (!nome.isEmpty() && !m_ditteNonImportate.contains(nome))
        m_ditteNonImportate << nome;
}

void RiepilogoImportazione::copia(const QString &chi, qint32 record)
{
    // Cleared first, so after a copy with an empty code a later esitoCopia is ignored instead of
    // landing on the previous copy.
    m_copiaInCorso.reset();
    if (chi.isEmpty())
        return;
    QList<Copia> &copie = m_copie[chi];
    // QHash keeps no order, so codes are also recorded in the order first met.
    if (copie.isEmpty())
        m_codiciInOrdine << chi;
    copie.append({record, QString()});
    m_copiaInCorso.emplace(chi, copie.size() - 1);
}

void RiepilogoImportazione::esitoCopia(const QString &esito)
{
    // Without an open copy, including a second esitoCopia for the same copy, nothing is written.
    if (!m_copiaInCorso)
        return;
    m_copie[m_copiaInCorso->first][m_copiaInCorso->second].esito = esito;
    m_copiaInCorso.reset();
}

void RiepilogoImportazione::avviso(const QString &testo, int stile, bool beep)
{
    // Shown by mostra(), once the import no longer holds the archive.
    m_raccolti.push_back({testo, stile, beep});
}

QString RiepilogoImportazione::testo(bool fileRifiutato) const
{
    qint32 totale = 0;
    QStringList righe;
    for (const Scarto &s : m_scarti) {
        totale += s.quanti;
        QStringList numeri;
        for (const qint32 n : s.numeri)
            numeri << QString::number(n);
        righe << QStringLiteral("%1 %2 (record num. %3%4)")
                     .arg(s.quanti)
                     .arg(s.motivo, numeri.join(QStringLiteral(", ")),
                          s.quanti > s.numeri.size() ? QStringLiteral(" ...") : QString());
    }
    // The firms that more than one record B holds, each copy with what was done with it.
    QStringList ripetute;
    for (const QString &cf : m_codiciInOrdine) {
        const QList<Copia> &copie = m_copie[cf];
        if (copie.size() < 2)
            continue;
        // After ten repeated firms a "..." line is added and the rest are skipped.
        if (ripetute.size() == NumeriMostrati) {
            ripetute << QStringLiteral("...");
            break;
        }
        // Of a file refused whole no copy was kept, whatever was done with it while reading.
        QStringList fatte;
        for (const Copia &copia : copie)
            fatte << (fileRifiutato
                          ? QStringLiteral("record num. %1").arg(copia.record)
                          : QStringLiteral("record num. %1 %2").arg(copia.record).arg(copia.esito));
        ripetute << QStringLiteral("%1 (%2 volte: %3)")
                        .arg(cf)
                        .arg(copie.size())
                        .arg(fatte.join(QStringLiteral("; ")));
    }
    QStringList parti;
    if (totale > 0)
        parti << (totale == 1 ? QStringLiteral("1 record non è stato importato:")
                              : QStringLiteral("%1 record non sono stati importati:").arg(totale)) +
                     QStringLiteral("\r\n") + righe.join(QStringLiteral("\r\n"));
    if (!m_ditteNonImportate.isEmpty())
        parti << QStringLiteral("Ditte non importate (%1): ").arg(m_esito.ditteRifiutate) +
                     m_ditteNonImportate.mid(0, NumeriMostrati).join(QStringLiteral(", ")) +
                     (m_ditteNonImportate.size() > NumeriMostrati ? QStringLiteral(" ...")
                                                                  : QString());
    if (!ripetute.isEmpty())
        parti << QStringLiteral("Ditte presenti più volte nel file:\r\n") +
                     ripetute.join(QStringLiteral("\r\n"));
    return parti.join(QStringLiteral("\r\n"));
}

void RiepilogoImportazione::concludi(const QString &motivo)
{
    // Recomputed from scratch on each call: the number of codes held by more than one record B.
    m_esito.ditteRipetute = 0;
    for (const QList<Copia> &copie : std::as_const(m_copie))
        m_esito.ditteRipetute += copie.size() > 1 ? 1 : 0;
    const QString testo = this->testo(!motivo.isEmpty());
    // The warnings given while the file was read, each as it was given, after the summary.
    QStringList avvisi;
    bool beep = false;
    // The beep follows every warning, including those past the tenth that are not listed.
    for (size_t i = 0; i < m_raccolti.size(); ++i) {
        beep = beep || m_raccolti.at(i).beep;
        if (i < size_t(NumeriMostrati))
            avvisi << m_raccolti.at(i).testo;
    }
    if (m_raccolti.size() > size_t(NumeriMostrati))
        avvisi << QStringLiteral("... e altri %1 avvisi")
                      .arg(m_raccolti.size() - size_t(NumeriMostrati));
    m_esito.rifiutato = !motivo.isEmpty();
    m_esito.motivoRifiuto = motivo;
    // A refused file always gives style 48 with a beep, and its message ends with "Elaborazione
    // annullata".
    if (!motivo.isEmpty()) {
        QStringList parti{QStringLiteral("File telematico errato!!"), motivo + QLatin1Char('.')};
        if (!testo.isEmpty())
            parti << testo;
        parti << avvisi << QStringLiteral("Elaborazione annullata");
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, true};
        return;
    }
    // A lone warning with nothing else to tell is shown as it was given, with its own style and
    // beep.
    if (testo.isEmpty() && m_raccolti.size() == 1) {
        m_riepilogo = m_raccolti.front();
        return;
    }
    QStringList parti;
    if (!testo.isEmpty())
        parti << QStringLiteral("Attenzione! ") + testo;
    parti << avvisi;
    // With nothing to tell, no message is set.
    if (!parti.isEmpty())
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, beep};
}

void RiepilogoImportazione::mostra()
{
    // Warnings are dropped even when there is no message; the message is also reset, so a second
    // mostra shows nothing.
    m_raccolti.clear();
    if (!m_riepilogo)
        return;
    const AvvisoImportazione riepilogo = *m_riepilogo;
    m_riepilogo.reset();
    // Without a callback the message is simply discarded.
    if (m_avvisi)
        m_avvisi(riepilogo);
}

} // namespace declaration::supply
