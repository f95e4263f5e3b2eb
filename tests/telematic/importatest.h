#pragma once

#include "declaration/campi.h"
#include "declaration/importazione.h"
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

inline QByteArray recordZ()
{
    return declaration::supply::recordVuoto('Z');
}

// Runs the lines (each with its line break) through one reader; the messages' texts.
inline QStringList importa(const QList<QByteArray> &records,
                           declaration::supply::EsitoImportazione *esito = nullptr)
{
    QStringList messaggi;
    declaration::supply::LettoreImportazione lettore(
        [&](const declaration::supply::AvvisoImportazione &a) { messaggi << a.testo; });
    for (const QByteArray &r : records)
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
        for (const QByteArray &r : records)
            file.write(r);
}

} // namespace importatest
