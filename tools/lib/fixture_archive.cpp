/*
 * Inserts test rows into the open main database: declarations in 770Testa, module rows of
 * prospetto tables, supplies and their details in the Telematico tables, and single front-page
 * updates. creaArchivioDiProva combines these into one fixed archive in a single transaction,
 * using the keys and fiscal codes of fixture. fornitureOgniTreDichiarazioni adds two supplies and
 * links every third key. The other functions open no transaction of their own. Values go through
 * bound parameters, while table and column names are concatenated into the statement.
 */
#include "lib/fixture_archive.h"

#include "core/archivio_sql.h"
#include "core/sql.h"
#include "lib/programfolder.h"

namespace testing {

// Besides the given identity, every new declaration gets fixed values: a single-space
// rapLegaCodFisc, both correction flags 0, impegnotrasm '0', all four prospetto boxes 'X' and
// Creaz 'M'.
void inserisciDichiarazione(qint32 key, int numInvio, const QString &codFisc,
                            const QString &tipodit, const QVariant &denominazione,
                            const QVariant &cognome, const QVariant &nome)
{
    core::exec(
        testing::archivio(),
        QStringLiteral("INSERT INTO [770Testa] ([Key770], [NumInvio], [CodFiscDichiarante], "
                       "[Tipodit], [Denominazione], [Cognome], [Nome], [rapLegaCodFisc], "
                       "[DichiarCorrett], [DichiarIntegr], [impegnotrasm], "
                       "[CasellaProspettoST], [CasellaProspettoSV], [CasellaProspettoSX], "
                       "[CasellaProspettoSY], [Creaz]) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ' ', 0, 0, '0', 'X', 'X', 'X', 'X', 'M')"),
        {key, numInvio, codFisc, tipodit, denominazione, cognome, nome});
}

// One row per module with only key and module; every other column takes its table default.
void inserisciModuli(const QString &tabella, qint32 key, const QList<int> &moduli)
{
    for (int modulo : moduli)
        core::exec(testing::archivio(),
                   QStringLiteral("INSERT INTO [") + tabella +
                       QStringLiteral("] ([Key770], [Modulo]) VALUES (?, ?)"),
                   {key, modulo});
}

void inserisciModulo(const QString &tabella, qint32 key, int modulo, const QVariantMap &celle)
{
    // A QVariantMap's keys() and values() follow the same key order, so each column lines up with
    // its value.
    const QStringList colonne = QStringList{"Key770", "Modulo"} + celle.keys();
    const QVariantList valori = QVariantList{key, modulo} + celle.values();
    core::exec(testing::archivio(), core::db::insertSql(tabella, colonne), valori);
}

void inserisciModuloRiparato(const QString &tabella, qint32 key, int modulo,
                             const QVariantMap &celle)
{
    QVariantMap riga = celle;
    core::db::Reader colonne =
        core::exec(testing::archivio(), "PRAGMA table_info([" + tabella + "])");
    while (colonne.next()) {
        const QString nome = colonne.value(1).toString();
        const QString tipo = colonne.value(2).toString();
        if (nome == "Key770" || nome == "Modulo" || riga.contains(nome))
            continue;
        if (tipo.startsWith("TEXT"))
            riga.insert(nome, QStringLiteral(" "));
        else if (tipo != "DATETIME" && tipo != "MEMO")
            riga.insert(nome, 0);
    }
    // The schema reader is finished before the insert runs on the same connection.
    colonne.finish();
    inserisciModulo(tabella, key, modulo, riga);
}

void inserisciFornitura(int keyTestata, const QString &descrizione,
                        const QVariant &dataElaborazione, const QVariant &dataInvio)
{
    core::exec(testing::archivio(),
               QStringLiteral("INSERT INTO [TelematicoTestata] ([keyTestata], [Descrizione], "
                              "[dataelaborazione], [isv], [dataInvio], [flagInvio]) "
                              "VALUES (?, ?, ?, 'I', ?, ?)"),
               {keyTestata, descrizione, dataElaborazione, dataInvio,
                dataInvio.isNull() ? 0 : 1}); // a sent supply carries both its date and its flag
}

void inserisciDettaglio(int keyTestata, qint32 key, const QString &codFisc)
{
    core::exec(testing::archivio(),
               QStringLiteral("INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], "
                              "[DA000000]) VALUES (?, ?, ?)"),
               {keyTestata, key, codFisc});
}

// The column name goes into the statement text, so it must be a real column of 770Testa.
void impostaTesta(qint32 key, const QString &colonna, const QVariant &valore)
{
    core::exec(testing::archivio(),
               QStringLiteral("UPDATE [770Testa] SET [") + colonna +
                   QStringLiteral("] = ? WHERE [Key770] = ?"),
               {valore, key});
}

void creaArchivioDiProva()
{
    using namespace fixture;
    // A null QVariant, bound as SQL NULL.
    const QVariant null;
    core::db::Transaction transaction(core::connection(testing::archivio()));
    inserisciDichiarazione(AlfaPrimoInvio, 0, CodFiscAlfa, "S", "ALFA COSTRUZIONI SRL");
    inserisciDichiarazione(AlfaSecondoInvio, 1, CodFiscAlfa, "S", "ALFA COSTRUZIONI SRL");
    // Some rows carry edge values: padded names and a lowercase type for Rossi, a trailing-space
    // fiscal code and NULL denominazione for Bianchi, and quotes, %, _ and an accented letter in
    // the other names.
    inserisciDichiarazione(Rossi, 0, CodFiscRossi, "p", " ", " ROSSI ", "MARIO ");
    inserisciDichiarazione(Bianchi, 0, CodFiscBianchi + "  ", "P", null, "BIANCHI", "ANNA");
    inserisciDichiarazione(Alba, 0, "09876543210", "S", "L'ALBA \"DEI FIORI\" SNC");
    inserisciDichiarazione(Sconto100, 0, "03333333333", "S", "SCONTO 100% SRL");
    inserisciDichiarazione(Sconto1000, 0, "04444444444", "S", "SCONTO 1000 SRL");
    inserisciDichiarazione(RossiTrasporti, 0, "05555555555", "S", "ROSSI TRASPORTI SPA");
    inserisciDichiarazione(Gamma, 0, CodFiscGamma, "S", "GAMMA SRL");
    inserisciDichiarazione(AxB, 0, "06666666666", "S", "A_B SRL");
    inserisciDichiarazione(AyB, 0, "07777777777", "S", "AXB SRL");
    inserisciDichiarazione(Caffe, 0, "08888888888", "S", QStringLiteral("CAFFè NERO SRL"));
    impostaTesta(AlfaPrimoInvio, "rapLegaCodFisc", "LGLRPP60C10F205Z  ");
    impostaTesta(AlfaPrimoInvio, "impegnotrasm", "1");

    // Alfa's first sending has modules in all four tables, some with gaps (ST 1 and 3; SX 1, 2 and
    // 5).
    inserisciModuli("770STerario", AlfaPrimoInvio, {1, 3});
    inserisciModuli("770SVcomuni", AlfaPrimoInvio, {2});
    inserisciModuli("770SX", AlfaPrimoInvio, {1, 2, 5});
    inserisciModuli("770SY", AlfaPrimoInvio, {1});
    inserisciModuli("770SX", AlfaSecondoInvio, {1});
    inserisciModuli("770STregioni", Rossi, {1});

    // One supply that was sent, with both dates, and one that was processed but never sent.
    inserisciFornitura(FornituraInviata, "FORNITURA APRILE", "2017-04-10 00:00:00",
                       "2017-04-20 00:00:00");
    inserisciFornitura(FornituraElaborata, "FORNITURA MAGGIO", "2017-05-02 00:00:00", null);
    inserisciDettaglio(FornituraInviata, AlfaPrimoInvio, CodFiscAlfa);
    inserisciDettaglio(FornituraElaborata, Rossi, CodFiscRossi);
    // Gamma's detail carries CodFiscGammaInFornitura instead of CodFiscGamma.
    inserisciDettaglio(FornituraElaborata, Gamma, CodFiscGammaInFornitura);
    transaction.commit();
}

void fornitureOgniTreDichiarazioni(qint32 numero)
{
    core::db::Transaction transaction(core::connection(testing::archivio()));
    inserisciFornitura(1, "INVIATA", "2017-04-10 00:00:00", "2017-04-20 00:00:00");
    inserisciFornitura(2, "ELABORATA", "2017-05-02 00:00:00", QVariant());
    // Keys 1, 4, 7, 10, …: odd keys go to supply 1 and even keys to supply 2, so 1→1, 4→2, 7→1,
    // 10→2, each with an empty fiscal code.
    for (qint32 key = 1; key <= numero; key += 3)
        inserisciDettaglio(key % 2 ? 1 : 2, key, QString());
    transaction.commit();
}

} // namespace testing
