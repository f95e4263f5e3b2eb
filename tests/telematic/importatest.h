#pragma once

#include "declaration/import/importazione.h"
#include "declaration/supply/campi.h"
#include "platform/cp1252.h"

#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QString>
#include <QStringList>

// Records of an import file, built field by field as the writer lays them out.
namespace importatest {

inline QByteArray recordA(const QString &codFornitura = QStringLiteral("77017"))
{
    QByteArray r = declaration::supply::recordVuoto('A');
    declaration::supply::ScriviCampo770AA("A", "CodFornitura", codFornitura, r, "A");
    return r;
}

// Record B with the given fields (name, value) besides the fiscal code.
inline QByteArray recordB(const QString &cf, const QList<QPair<QString, QString>> &campi = {})
{
    QByteArray r = declaration::supply::recordVuoto('B');
    declaration::supply::ScriviCampo770AA("B", "CodFiscDichiarante", cf, r, "B");
    for (const auto &[nome, valore] : campi)
        declaration::supply::ScriviCampo770AA("B", nome, valore, r, "B");
    return r;
}

// A D (or I) record: header, then slots "code" + value right-aligned in 16.
inline QByteArray recordD(const QString &cf, const QString &progrModulo,
                          const QList<QPair<QString, QString>> &slot, char tipo = 'D')
{
    QByteArray r = declaration::supply::recordVuoto(tipo);
    QString corpo;
    for (const auto &[codice, valore] : slot)
        corpo += codice.leftJustified(8) + valore.rightJustified(16);
    const QByteArray testa = (cf.leftJustified(16) + progrModulo.rightJustified(8)).toLatin1();
    r.replace(1, testa.size(), testa);
    QByteArray bytes;
    platform::cp1252::encode(corpo, bytes);
    r.replace(declaration::supply::LunghezzaTestataD, bytes.size(), bytes);
    return r;
}

// Record Z; without counts it is blank there, and the helpers below fill it as the writer does.
inline QByteArray recordZ()
{
    return declaration::supply::recordVuoto('Z');
}
inline QByteArray recordZ(qint64 b, qint64 d, qint64 i)
{
    QByteArray r = declaration::supply::recordVuoto('Z');
    declaration::supply::ScriviCampo770AA("Z", "NurecB", b, r, "Z");
    declaration::supply::ScriviCampo770AA("Z", "NurecD", d, r, "Z");
    declaration::supply::ScriviCampo770AA("Z", "NurecE", 0, r, "Z");
    declaration::supply::ScriviCampo770AA("Z", "NurecI", i, r, "Z");
    declaration::supply::ScriviCampo770AA("Z", "NurecJ", 0, r, "Z");
    return r;
}

// The bytes with a blank record Z at their end counted as the writer counts: the records of 1900
// bytes before it that begin with B, D and I.
inline QByteArray conConteggi(const QByteArray &contenuto)
{
    const QByteArray vuoto = recordZ();
    if (!contenuto.endsWith(vuoto))
        return contenuto;
    const QByteArray prima = contenuto.chopped(vuoto.size());
    qint64 n[3] = {0, 0, 0};
    for (qsizetype i = 0; i < prima.size(); i += declaration::supply::LunghezzaRecord)
        for (int t = 0; t < 3; ++t)
            n[t] += prima.at(i) == "BDI"[t];
    return prima + recordZ(n[0], n[1], n[2]);
}
inline QList<QByteArray> conConteggi(QList<QByteArray> records)
{
    if (!records.isEmpty() && records.last() == recordZ()) {
        QByteArray prima;
        for (qsizetype k = 0; k + 1 < records.size(); ++k)
            prima += records.at(k);
        records.last() = conConteggi(prima + recordZ()).right(recordZ().size());
    }
    return records;
}

// Runs the lines (each with its line break) through one reader; the messages' texts.
inline QStringList importa(core::Archivio &archivio, const QList<QByteArray> &records,
                           declaration::supply::EsitoImportazione *esito = nullptr)
{
    QStringList messaggi;
    declaration::supply::LettoreImportazione lettore(
        archivio, [&](const declaration::supply::AvvisoImportazione &a) { messaggi << a.testo; });
    for (const QByteArray &r : conConteggi(records))
        if (!lettore.leggiRiga(r))
            break;
    lettore.finisci();
    lettore.mostraRiepilogo();
    if (esito)
        *esito = lettore.esito();
    return messaggi;
}

inline void scrivi(const QString &path, const QList<QByteArray> &records)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        for (const QByteArray &r : conConteggi(records))
            file.write(r);
}

} // namespace importatest
