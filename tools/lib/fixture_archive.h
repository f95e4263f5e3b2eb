#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A small archive of declarations written into the open main database (testing::archivio()), with
// the cases the register and the state tests must tell apart.

namespace testing {

namespace fixture {

// Keys of the fixture's declarations.
enum Key : qint32 {
    AlfaPrimoInvio = 1,   // company, sending 0, in supply 1 (sent)
    AlfaSecondoInvio = 2, // the same firm, sending 1, in no supply
    Rossi = 3,            // person, Denominazione one blank, in supply 2 (processed, not sent)
    Bianchi = 4,          // person, Denominazione Null, fiscal code stored with trailing blanks
    Alba = 5,             // company whose name holds an apostrophe and double quotes
    Sconto100 = 6,        // "SCONTO 100% SRL"
    Sconto1000 = 7,       // "SCONTO 1000 SRL"
    RossiTrasporti = 8,   // company whose name holds a person's surname
    Gamma = 9,            // company whose fiscal code changed after it entered supply 2
    AxB = 10,             // "A_B SRL"
    AyB = 11,             // "AXB SRL"
    Caffe = 12,           // "CAFFÈ NERO SRL", stored with a lower-case accented letter: "CAFFè"
};

inline const QString CodFiscAlfa = QStringLiteral("01234567890");
inline const QString CodFiscRossi = QStringLiteral("RSSMRA80A01H501U");
inline const QString CodFiscBianchi = QStringLiteral("BNCNNA75B41F205X"); // stored + two blanks
inline const QString CodFiscGamma = QStringLiteral("11111111111");        // now
inline const QString CodFiscGammaInFornitura = QStringLiteral("22222222222");

constexpr int FornituraInviata = 1;   // processed 10/04/2017, sent 20/04/2017
constexpr int FornituraElaborata = 2; // processed 02/05/2017, not sent

} // namespace fixture

// Writes the fixture: twelve declarations, their modules (numbered with gaps), two supplies.
void creaArchivioDiProva();

// On an archive of declarations keyed 1..numero: every third declaration in one of two supplies,
// one sent and one processed only, so that each row of a list costs its status.
void fornitureOgniTreDichiarazioni(qint32 numero);

// Building blocks, also for the edge cases of single tests.
void inserisciDichiarazione(qint32 key, int numInvio, const QString &codFisc,
                            const QString &tipodit, const QVariant &denominazione,
                            const QVariant &cognome = QString(), const QVariant &nome = QString());
void inserisciModuli(const QString &tabella, qint32 key, const QList<int> &moduli);
// One module row holding the given cells (by column name); the others stay Null.
void inserisciModulo(const QString &tabella, qint32 key, int modulo, const QVariantMap &celle);
// One module row as the start-up repair leaves it (texts one blank, numbers 0, dates Null), with
// the cells of `celle` set.
void inserisciModuloRiparato(const QString &tabella, qint32 key, int modulo,
                             const QVariantMap &celle = {});
void inserisciFornitura(int keyTestata, const QString &descrizione,
                        const QVariant &dataElaborazione, const QVariant &dataInvio);
void inserisciDettaglio(int keyTestata, qint32 key, const QString &codFisc);
// One column of one declaration's 770Testa row.
void impostaTesta(qint32 key, const QString &colonna, const QVariant &valore);

} // namespace testing
